/*
 * Reduces a stored archive name to the 8.3 form by cutting the path, splitting at the last dot and
 * mapping each part to capitals, digits and '_'. "docs/Read me.text" becomes "READ_ME.TEX".
 */
#include "platform/archivers/member_name.h"

namespace sonvexa {
namespace {

constexpr size_t BaseLength = 8;
constexpr size_t ExtensionLength = 3;

std::string Plain(std::string_view part, size_t length) {
  std::string plain;
  for (const char c : part) {
    if (plain.size() == length) break;
    if (c >= 'a' && c <= 'z') {
      plain += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      plain += c;
    } else {
      plain += '_';
    }
  }
  return plain;
}

}  // namespace

std::string PlainMemberName(std::string_view stored_name) {
  if (const size_t slash = stored_name.find_last_of("/\\:"); slash != std::string_view::npos) {
    stored_name.remove_prefix(slash + 1);
  }
  // Only the last dot separates, earlier ones become '_': "a.tar.gz" gives "A_TAR.GZ". Without a
  // dot the whole name is the base.
  const size_t dot = stored_name.rfind('.');
  std::string base = Plain(stored_name.substr(0, dot), BaseLength);
  // A name such as ".profile" has nothing before its dot and becomes "MEMBER.PRO".
  if (base.empty()) base = "MEMBER";
  const std::string extension =
      dot == std::string_view::npos ? "" : Plain(stored_name.substr(dot + 1), ExtensionLength);
  return extension.empty() ? base : base + '.' + extension;
}

}  // namespace sonvexa
