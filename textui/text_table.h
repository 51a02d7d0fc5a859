// Rows of texts of one fixed width, numbered from 1: the entries of menus, lists and the file selector.
// A text is cut or filled with blanks to the width when stored, and read back without trailing blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonvexa {

class TextTable {
 public:
  TextTable(uint16_t rows, uint8_t width) : width_(width), rows_(rows, std::string(width, ' ')) {}

  uint16_t Rows() const { return static_cast<uint16_t>(rows_.size()); }
  uint8_t Width() const { return width_; }

  // Rows outside the table are not stored.
  void Put(uint16_t row, std::string_view text) {
    if (row < 1 || row > Rows()) return;
    std::string& stored = rows_[row - 1];
    stored.assign(text.substr(0, width_));
    stored.resize(width_, ' ');
  }
  std::string Get(uint16_t row) const {
    if (row < 1 || row > Rows()) return {};
    const std::string& stored = rows_[row - 1];
    return stored.substr(0, stored.find_last_not_of(' ') + 1);
  }
  void Clear() {
    for (std::string& row : rows_) row.assign(width_, ' ');
  }

 private:
  uint8_t width_;
  std::vector<std::string> rows_;
};

}  // namespace sonvexa
