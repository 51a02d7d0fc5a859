// A line of screen text built in a fixed buffer, for the display routines that run in interrupt context
// and take no memory there. What does not fit into 80 characters is dropped.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace sonvexa {

class ScreenText {
 public:
  static constexpr size_t Capacity = 80;

  ScreenText& Add(std::string_view text) {
    for (const char c : text) Add(c);
    return *this;
  }
  ScreenText& Add(char c, size_t count = 1) {
    for (; count > 0 && size_ < Capacity; --count) chars_[size_++] = c;
    return *this;
  }
  // In decimal, filled with zeros on the left to `digits`; a longer number is written whole.
  ScreenText& Number(uint32_t value, int digits = 1) {
    std::array<char, 10> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    const auto length = static_cast<int>(end - text.data());
    if (length < digits) Add('0', static_cast<size_t>(digits - length));
    return Add(std::string_view(text.data(), static_cast<size_t>(length)));
  }
  // Blanks up to `width`, or cut to it.
  ScreenText& PadTo(size_t width) {
    if (size_ > width) size_ = width;
    return Add(' ', width - size_);
  }

  std::string_view View() const { return {chars_.data(), size_}; }
  size_t Size() const { return size_; }

 private:
  std::array<char, Capacity> chars_{};
  size_t size_ = 0;
};

}  // namespace sonvexa
