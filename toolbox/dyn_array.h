// Tables of rows and columns of fixed-size elements, made at run time on the heap, larger than a segment
// if need be, resizable, and with a form in expanded memory. Rows and columns count from 1 and are not
// checked: callers keep them within the table.
//
// An array is a block of 6 + rows * columns * element size bytes: rows, columns and element size as
// three words, then the elements row by row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/far_ptr.h"
#include "toolbox/memory_unit.h"

namespace sonvexa {

using DynArray = FarPtr;

class DynArrays {
 public:
  static constexpr uint32_t HeaderSize = 6;

  explicit DynArrays(MemoryUnit& memory) : memory_(memory) {}

  // Sets `ArrayError` and leaves `a` as it was when the heap has no block that large; the elements
  // start as zeros.
  void ArrayCreate(DynArray& a, uint16_t rows, uint16_t columns, uint16_t elem_size);
  // The reference is not cleared.
  void ArrayFree(DynArray a);
  uint16_t ArrayRows(DynArray a) const;
  uint16_t ArrayColumns(DynArray a) const;
  uint16_t ArrayElemSize(DynArray a) const;
  uint32_t ArrayDataSize(DynArray a) const;

  // Numbers of up to four bytes, low byte first: 258 in an element of one byte is 2.
  void ArrayPut(DynArray a, uint16_t row, uint16_t col, uint32_t value);
  uint32_t ArrayGet(DynArray a, uint16_t row, uint16_t col) const;
  // Texts, cut or filled with blanks to the element size; trailing blanks go when read.
  void ArrayPutStr(DynArray a, uint16_t row, uint16_t col, std::string_view s);
  std::string ArrayGetStr(DynArray a, uint16_t row, uint16_t col) const;

  // Copies as many data bytes as the smaller array holds, headers untouched.
  void ArrayCopy(DynArray src, DynArray dst);
  // New dimensions with the same element size. The data survives as a run of bytes (mode 0 through the
  // heap, mode 1 through expanded memory; any other mode keeps nothing): with one column, rows stay
  // where they were. When there is no room to keep it, the contents are dropped and `ArrayError` or
  // `EmsArrayError` is set; the array is always left valid, with the old dimensions if the new ones do
  // not fit.
  void ArrayResize(DynArray& a, uint16_t rows, uint16_t columns, uint8_t mode);

  // The same layout in expanded memory, from logical page 0 on. Callers make sure there is a driver.
  // Too few free pages, or no handle left, set `EmsArrayError` and leave `handle` as it was.
  void EmsArrayCreate(uint16_t& handle, uint16_t rows, uint16_t columns, uint16_t elem_size);
  uint16_t EmsArrayRows(uint16_t handle);
  uint16_t EmsArrayColumns(uint16_t handle);
  uint16_t EmsArrayElemSize(uint16_t handle);
  uint32_t EmsArrayDataSize(uint16_t handle);
  void EmsArrayFree(uint16_t handle);

  bool ArrayError = false;
  bool EmsArrayError = false;

 private:
  FarPtr Element(DynArray a, uint16_t row, uint16_t col) const;
  uint16_t EmsHeaderWord(uint16_t handle, uint16_t offset);

  MemoryUnit& memory_;
};

}  // namespace sonvexa
