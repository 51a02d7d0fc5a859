// The plain name under which an archive member is unpacked: the last part of its stored name, in
// capitals, with only letters, digits and '_' in an 8.3 form. The launcher asks for a member by this
// name and the archivers find the member by it, so that no text from inside an archive reaches a
// command line, a pattern or a path.
#pragma once

#include <string>
#include <string_view>

namespace sonvexa {

std::string PlainMemberName(std::string_view stored_name);

}  // namespace sonvexa
