#include "toolbox/dyn_array.h"

#include <algorithm>

#include "toolbox/far_ptr_math.h"
#include "toolbox/str_util.h"

namespace sonvexa {
namespace {

constexpr uint16_t RowsField = 0;
constexpr uint16_t ColumnsField = 2;
constexpr uint16_t ElemSizeField = 4;
constexpr uint32_t MostNumberSize = 4;

constexpr uint64_t DataSize(uint16_t rows, uint16_t columns, uint16_t elem_size) {
  return uint64_t{rows} * columns * elem_size;
}

}  // namespace

void DynArrays::ArrayCreate(DynArray& a, uint16_t rows, uint16_t columns, uint16_t elem_size) {
  ArrayError = false;
  const uint64_t size = HeaderSize + DataSize(rows, columns, elem_size);
  if (size > memory_.HugeMaxAvail(static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)))) {
    ArrayError = true;
    return;
  }
  a = memory_.HugeGetMem(static_cast<uint32_t>(size));
  memory_.HugeFillChar(a, static_cast<uint32_t>(size), 0);
  RealMemory& bytes = memory_.OwnMachine().Memory;
  bytes.SetWord(a + RowsField, rows);
  bytes.SetWord(a + ColumnsField, columns);
  bytes.SetWord(a + ElemSizeField, elem_size);
}

void DynArrays::ArrayFree(DynArray a) { memory_.HugeFreeMem(a, HeaderSize + ArrayDataSize(a)); }

uint16_t DynArrays::ArrayRows(DynArray a) const { return memory_.OwnMachine().Memory.Word(a + RowsField); }

uint16_t DynArrays::ArrayColumns(DynArray a) const {
  return memory_.OwnMachine().Memory.Word(a + ColumnsField);
}

uint16_t DynArrays::ArrayElemSize(DynArray a) const {
  return memory_.OwnMachine().Memory.Word(a + ElemSizeField);
}

uint32_t DynArrays::ArrayDataSize(DynArray a) const {
  return static_cast<uint32_t>(DataSize(ArrayRows(a), ArrayColumns(a), ArrayElemSize(a)));
}

FarPtr DynArrays::Element(DynArray a, uint16_t row, uint16_t col) const {
  DecrementPair(row, col);
  const uint64_t index = uint64_t{row} * ArrayColumns(a) + col;
  return PtrAdd(a, static_cast<int32_t>(index * ArrayElemSize(a) + HeaderSize));
}

void DynArrays::ArrayPut(DynArray a, uint16_t row, uint16_t col, uint32_t value) {
  RealMemory& bytes = memory_.OwnMachine().Memory;
  const FarPtr at = Element(a, row, col);
  const uint32_t size = std::min<uint32_t>(ArrayElemSize(a), MostNumberSize);
  for (uint32_t i = 0; i < size; ++i) bytes.SetByte(at + i, static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t DynArrays::ArrayGet(DynArray a, uint16_t row, uint16_t col) const {
  const RealMemory& bytes = memory_.OwnMachine().Memory;
  const FarPtr at = Element(a, row, col);
  const uint32_t size = std::min<uint32_t>(ArrayElemSize(a), MostNumberSize);
  uint32_t value = 0;
  for (uint32_t i = 0; i < size; ++i) value |= uint32_t{bytes.Byte(at + i)} << (8 * i);
  return value;
}

void DynArrays::ArrayPutStr(DynArray a, uint16_t row, uint16_t col, std::string_view s) {
  std::string element(s.substr(0, ArrayElemSize(a)));
  element.resize(ArrayElemSize(a), ' ');
  memory_.OwnMachine().Memory.SetText(Element(a, row, col), element);
}

std::string DynArrays::ArrayGetStr(DynArray a, uint16_t row, uint16_t col) const {
  std::string element = memory_.OwnMachine().Memory.Text(Element(a, row, col), ArrayElemSize(a));
  TrimRight(element);
  return element;
}

void DynArrays::ArrayCopy(DynArray src, DynArray dst) {
  const uint32_t size = std::min(ArrayDataSize(src), ArrayDataSize(dst));
  memory_.HugeMove(PtrAdd(src, HeaderSize), PtrAdd(dst, HeaderSize), size);
}

void DynArrays::ArrayResize(DynArray& a, uint16_t rows, uint16_t columns, uint8_t mode) {
  const uint16_t elem_size = ArrayElemSize(a);
  const uint16_t old_rows = ArrayRows(a);
  const uint16_t old_columns = ArrayColumns(a);
  const auto make_anew = [&] {
    ArrayFree(a);
    ArrayCreate(a, rows, columns, elem_size);
    if (ArrayError) {
      // The block just given back holds the old dimensions again.
      ArrayCreate(a, old_rows, old_columns, elem_size);
      ArrayError = true;
    }
  };

  if (mode == 0) {
    DynArray copy;
    ArrayCreate(copy, rows, columns, elem_size);
    if (ArrayError) {
      make_anew();
      ArrayError = true;
      return;
    }
    ArrayCopy(a, copy);
    ArrayFree(a);
    a = copy;
    return;
  }
  if (mode != 1) {
    make_anew();
    return;
  }

  uint16_t handle = 0;
  EmsArrayCreate(handle, rows, columns, elem_size);
  if (EmsArrayError) {
    make_anew();
    return;
  }
  const uint32_t size = std::min(EmsArrayDataSize(handle), ArrayDataSize(a));
  const auto conventional = [](DynArray array) {
    const FarPtr data = PtrAdd(array, HeaderSize);
    return EmsSide{.Type = ems_memory::Conventional, .Offset = data.Offset, .SegmentOrPage = data.Segment};
  };
  const EmsSide expanded{.Type = ems_memory::Expanded, .Handle = handle};
  memory_.EmsMoveRegion(size, conventional(a), expanded);
  make_anew();
  if (ArrayRows(a) == rows && ArrayColumns(a) == columns)
    memory_.EmsMoveRegion(size, expanded, conventional(a));
  EmsArrayFree(handle);
}

void DynArrays::EmsArrayCreate(uint16_t& handle, uint16_t rows, uint16_t columns, uint16_t elem_size) {
  EmsArrayError = false;
  const uint64_t pages = (DataSize(rows, columns, elem_size) + HeaderSize) / EmsPageSize + 1;
  if (memory_.EmsFreePages() < pages) {
    EmsArrayError = true;
    return;
  }
  // The driver may have the pages but no handle left. The header must then not be written: the frame
  // still shows another array's page.
  const uint16_t allocated = memory_.EmsAllocate(static_cast<uint16_t>(pages));
  if (allocated == 0) {
    EmsArrayError = true;
    return;
  }
  handle = allocated;
  memory_.EmsMapPage(handle, 0, 0);
  RealMemory& bytes = memory_.OwnMachine().Memory;
  const FarPtr frame{memory_.EmsPageFrame(), 0};
  bytes.SetWord(frame + RowsField, rows);
  bytes.SetWord(frame + ColumnsField, columns);
  bytes.SetWord(frame + ElemSizeField, elem_size);
}

uint16_t DynArrays::EmsHeaderWord(uint16_t handle, uint16_t offset) {
  memory_.EmsMapPage(handle, 0, 0);
  return memory_.OwnMachine().Memory.Word({memory_.EmsPageFrame(), offset});
}

uint16_t DynArrays::EmsArrayRows(uint16_t handle) { return EmsHeaderWord(handle, RowsField); }
uint16_t DynArrays::EmsArrayColumns(uint16_t handle) { return EmsHeaderWord(handle, ColumnsField); }
uint16_t DynArrays::EmsArrayElemSize(uint16_t handle) { return EmsHeaderWord(handle, ElemSizeField); }

uint32_t DynArrays::EmsArrayDataSize(uint16_t handle) {
  return static_cast<uint32_t>(
      DataSize(EmsArrayRows(handle), EmsArrayColumns(handle), EmsArrayElemSize(handle)));
}

void DynArrays::EmsArrayFree(uint16_t handle) { memory_.EmsRelease(handle); }

}  // namespace sonvexa
