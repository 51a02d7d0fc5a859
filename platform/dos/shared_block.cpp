/*
 * Lays a fixed layout over bytes that the caller owns. Format writes a new block and Open accepts
 * an existing one by its header; both return a view, so copies of it work on the same bytes, which
 * must outlive them. Screen, drive roots and notes are copied in and out whole, while the mixer
 * registers are handed out in place.
 */
#include "platform/dos/shared_block.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace sonvexa {
namespace {

using Layout = SharedBlock::Layout;
// Get and Put copy raw bytes, which needs a trivially copyable type, and offsetof needs standard
// layout.
static_assert(std::is_trivially_copyable_v<Layout> && std::is_standard_layout_v<Layout>);

constexpr std::array<uint8_t, 8> Signature{'S', 'o', 'n', 'v', 'e', 'x', 'a', 0x1A};

// Version 2 becomes the bytes 02 00 00 00 whatever the byte order of the host.
std::array<uint8_t, 4> LittleEndian(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// Copying into a local object, rather than casting the pointer, puts no demand on the alignment of
// the bytes.
template <typename Field>
Field Get(std::span<const uint8_t> bytes, size_t offset) {
  Field field;
  std::memcpy(&field, bytes.data() + offset, sizeof(Field));
  return field;
}

template <typename Field>
void Put(std::span<uint8_t> bytes, size_t offset, const Field& field) {
  std::memcpy(bytes.data() + offset, &field, sizeof(Field));
}

}  // namespace

SharedBlock SharedBlock::Format(std::span<uint8_t> bytes, std::span<const uint8_t> mixer_start) {
  std::fill_n(bytes.begin(), Size, uint8_t{0});
  Put(bytes, offsetof(Layout, Signature), Signature);
  Put(bytes, offsetof(Layout, Version), LittleEndian(CurrentVersion));
  Put(bytes, offsetof(Layout, Size), LittleEndian(static_cast<uint32_t>(Size)));
  SharedBlock block(bytes.first(Size));
  // Values past the last register are dropped; when there are fewer, the other registers keep the
  // zero from the fill above.
  std::ranges::copy(mixer_start.first(std::min(mixer_start.size(), MixerRegisterCount)),
                    block.MixerRegisters().begin());
  return block;
}

std::optional<SharedBlock> SharedBlock::Open(std::span<uint8_t> bytes) {
  // This test must come first, since the header reads below do not check the length of the span.
  if (bytes.size() != Size) return std::nullopt;
  if (Get<std::array<uint8_t, 8>>(bytes, offsetof(Layout, Signature)) != Signature ||
      Get<std::array<uint8_t, 4>>(bytes, offsetof(Layout, Version)) != LittleEndian(CurrentVersion) ||
      Get<std::array<uint8_t, 4>>(bytes, offsetof(Layout, Size)) !=
          LittleEndian(static_cast<uint32_t>(Size))) {
    return std::nullopt;
  }
  return SharedBlock(bytes);
}

ScreenState SharedBlock::Screen() const { return Get<ScreenState>(bytes_, offsetof(Layout, Screen)); }

void SharedBlock::SetScreen(const ScreenState& screen) { Put(bytes_, offsetof(Layout, Screen), screen); }

bool SharedBlock::ScreenShown() const { return bytes_[offsetof(Layout, ScreenShown)] == 1; }

void SharedBlock::SetScreenShown(bool shown) { bytes_[offsetof(Layout, ScreenShown)] = shown ? 1 : 0; }

// The object is only a view, so even a const one gives out writable registers.
std::span<uint8_t> SharedBlock::MixerRegisters() const {
  return bytes_.subspan(offsetof(Layout, MixerRegisters), MixerRegisterCount);
}

void SharedBlock::SetDrives(const DriveTable& drives) {
  for (int drive = 0; drive < DriveTable::Count; ++drive) {
    std::array<char, RootCapacity> root{};
    const std::string& path = drives.Root(drive);
    // With its closing zero a root may have at most 4095 characters. C: and roots that are too
    // long are written as zeros, which also clears what the block held before.
    if (drive != DriveTable::DriveC && path.size() < RootCapacity) std::ranges::copy(path, root.begin());
    Put(bytes_, offsetof(Layout, DriveRoots) + drive * RootCapacity, root);
  }
}

DriveTable SharedBlock::Drives() const {
  DriveTable drives;
  for (int drive = 0; drive < DriveTable::Count; ++drive) {
    const auto root =
        Get<std::array<char, RootCapacity>>(bytes_, offsetof(Layout, DriveRoots) + drive * RootCapacity);
    // A block from a faulty writer may lack the closing zero: such a root is not taken.
    const auto end = std::ranges::find(root, '\0');
    if (drive == DriveTable::DriveC || end == root.begin() || end == root.end()) continue;
    // Add looks at the directory again and leaves the letter free when it is gone.
    drives.Add(drive, std::string(root.begin(), end));
  }
  return drives;
}

void SharedBlock::AddNotes(const std::vector<std::string>& lines) {
  auto notes = Get<std::array<char, NotesCapacity>>(bytes_, offsetof(Layout, Notes));
  // Without a closing zero this is NotesCapacity, and then no line is added.
  size_t end = static_cast<size_t>(std::ranges::find(notes, '\0') - notes.begin());
  for (const std::string& line : lines) {
    // The 2 stands for the line feed and the closing zero: from 1000, a line of 22 characters just
    // fits and one of 23 is passed over, though a shorter one after it may still go in. A line
    // with a line feed inside would come out of TakeNotes as two.
    if (end == NotesCapacity || line.find('\n') != std::string::npos || end + line.size() + 2 > NotesCapacity)
      continue;
    std::ranges::copy(line, notes.begin() + static_cast<ptrdiff_t>(end));
    end += line.size();
    notes[end++] = '\n';
    notes[end] = '\0';
  }
  Put(bytes_, offsetof(Layout, Notes), notes);
}

std::vector<std::string> SharedBlock::TakeNotes() {
  auto notes = Get<std::array<char, NotesCapacity>>(bytes_, offsetof(Layout, Notes));
  std::vector<std::string> lines;
  // Only whole lines before a closing zero count.
  const auto end = std::ranges::find(notes, '\0');
  for (auto start = notes.begin(); end != notes.end() && start < end;) {
    const auto feed = std::find(start, end, '\n');
    if (feed == end) break;
    lines.emplace_back(start, feed);
    start = feed + 1;
  }
  // Zeros throughout make the next TakeNotes return nothing and the next AddNotes start at the
  // front.
  Put(bytes_, offsetof(Layout, Notes), std::array<char, NotesCapacity>{});
  return lines;
}

}  // namespace sonvexa
