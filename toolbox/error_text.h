// The messages of DOS, I/O, critical and run-time error codes, in English and in Italian, in code page
// 437.
#pragma once

#include <cstdint>
#include <string_view>

namespace sonvexa {

enum class MessageLanguage : uint8_t { English, Italian };

// A code that the language's list does not hold gives its "unknown error" text.
std::string_view ErrorMessage(uint8_t code, MessageLanguage language);

}  // namespace sonvexa
