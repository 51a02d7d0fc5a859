/*
 * Passes the bare file name from argv[0] and the arguments to ArchiverMain, whose result becomes
 * the exit code.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "platform/archivers/archiver.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return sonvexa::ArchiverMain(std::filesystem::path(argv[0]).filename().string(), arguments);
}
