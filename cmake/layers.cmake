# One target for each folder, named for its path: platform/pc is platform_pc.

set(SUITE_DIR ${PROJECT_BINARY_DIR}/suite)

# Everything a user needs, and nothing else.
add_custom_target(suite)

# layer([USES folder_target...] [LINKS outside_library...])
#
# Makes a library of the current folder. Its include path shows only this folder and those it uses,
# so an #include that goes against the order of the layers does not compile.
function(layer)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "USES;LINKS")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" target ${folder})
  foreach(used ${ARG_USES})
    if(NOT TARGET ${used})
      message(FATAL_ERROR "${folder} may not use ${used}, which does not come before it")
    endif()
  endforeach()

  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)

  file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
  list(FILTER sources EXCLUDE REGEX "main\\.cpp$")
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${ARG_USES} PRIVATE ${ARG_LINKS})
endfunction()

# program(FILE_NAME main.cpp folder_target)
#
# Links one executable of the suite.
function(program file_name main library)
  string(MAKE_C_IDENTIFIER "program_${file_name}" target)
  add_executable(${target} ${main})
  target_link_libraries(${target} PRIVATE ${library})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name} RUNTIME_OUTPUT_DIRECTORY ${SUITE_DIR})
  add_dependencies(suite ${target})
endfunction()
