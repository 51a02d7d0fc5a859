/*
 * Builds small zip, lzh and arc archives byte by byte and checks which members ArchiveWalk finds
 * in them and where it stops. Word and Long lay down the fields, LzhMember, ZipMember and
 * ArcMember append whole members to the same buffer, and Names walks the result to its end. Damage
 * is made by patching or cutting a good archive at offsets counted from the header layouts, so a
 * change to a builder means counting those again. A damaged member ends the walk, while the good
 * ones before it are still reported.
 */
#include "fileutil/archive_walk.h"

#include <gmock/gmock.h>

#include <random>

#include "fileutil/archive_headers.h"

namespace sonvexa {
namespace {

using Bytes = std::vector<uint8_t>;

// A literal passed here ends at its first zero byte, so zeros have to go in through push_back or
// Word.
void Append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
// Low byte first. Bits above 16 are dropped, so 0x12345 would go in as 45 23.
void Word(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Long(Bytes& out, uint32_t value) {
  Word(out, value & 0xFFFF);
  Word(out, value >> 16);
}
// The filler is not zero, 0x1A or the P of a zip signature, so packed data holds no end mark and
// no zip or arc signature.
void Data(Bytes& out, size_t size) { out.insert(out.end(), size, 0xA5); }

// An extended header: type, data, and the size of the one after it.
struct Extension {
  uint8_t Type;
  std::string Data;
  // One type byte and two bytes for the next size come on top of the data.
  size_t Size() const { return Data.size() + 3; }
};

// A header's size stands at the end of the one before it, and a 0 closes the chain. The first size
// must already be in the base header: for extensions of 5 and 18 bytes LzhMember writes 5, then
// this writes 18 and 0.
void Extensions(Bytes& out, const std::vector<Extension>& chain) {
  for (size_t i = 0; i < chain.size(); ++i) {
    out.push_back(chain[i].Type);
    Append(out, chain[i].Data);
    Word(out, i + 1 < chain.size() ? chain[i + 1].Size() : 0);
  }
}

size_t ChainSize(const std::vector<Extension>& chain) {
  size_t size = 0;
  for (const Extension& e : chain) size += e.Size();
  return size;
}

void LzhFields(Bytes& out, uint32_t packed, uint32_t unpacked, uint32_t time) {
  Append(out, "-lh5-");
  Long(out, packed);
  Long(out, unpacked);
  Long(out, time);
}

void LzhMember(Bytes& out, int level, std::string_view name, size_t data, std::vector<Extension> chain = {}) {
  // The same moment in two forms: level 2 counts seconds from 1970, the lower levels hold a packed
  // DOS date and time.
  const uint32_t time = level == 2 ? 0x6B2FF97D : 0x5D9A8BB0;
  if (level == 2) {
    // Level 2 has no name field in its base header, so the name travels as an extension of type
    // 0x01.
    chain.insert(chain.begin(), Extension{0x01, std::string(name)});
    // Level 2 counts the whole header: 26 fixed bytes, these two included, and the chain.
    Word(out, 26 + ChainSize(chain));
    LzhFields(out, static_cast<uint32_t>(data), 1000, time);
    out.push_back(0x20);
    out.push_back(2);
    Word(out, 0xBEEF);
    out.push_back('U');
    Word(out, chain.front().Size());
  } else {
    // The size leaves out itself and the checksum. Level 0 comes to 22 bytes plus the name, level
    // 1 to 25 for its system byte and first extension size.
    out.push_back(static_cast<uint8_t>(20 + name.size() + (level == 1 ? 5 : 2) + 2 - 2));
    out.push_back(0);  // checksum
    // At level 1 the packed size covers the chain as well as the data, so a reader has to take the
    // chain off again.
    LzhFields(out, static_cast<uint32_t>(data + ChainSize(chain)), 1000, time);
    out.push_back(0x20);
    out.push_back(static_cast<uint8_t>(level));
    out.push_back(static_cast<uint8_t>(name.size()));
    Append(out, name);
    Word(out, 0xBEEF);
    if (level == 1) {
      out.push_back('M');
      Word(out, chain.empty() ? 0 : chain.front().Size());
    }
  }
  Extensions(out, chain);
  Data(out, data);
}

void ZipMember(Bytes& out, std::string_view name, size_t data, size_t extra = 0) {
  // The fixed part is 30 bytes long, which the data offsets in the tests rely on.
  Append(out, "PK\x03\x04");
  Word(out, 20);
  Word(out, 0);
  Word(out, 8);
  Word(out, 0x8BB1);
  Word(out, 0x5D9A);
  Long(out, 0x12345678);
  Long(out, static_cast<uint32_t>(data));
  Long(out, 2000);
  Word(out, name.size());
  Word(out, extra);
  Append(out, name);
  Data(out, extra + data);
}

void ZipCentralDirectory(Bytes& out) {
  Append(out, "PK\x01\x02");
  Data(out, 42);
}

void ArcMember(Bytes& out, uint8_t method, std::string_view name, size_t data) {
  out.push_back(0x1A);
  out.push_back(method);
  std::string field(name);
  // The name field is 13 bytes wide, padded with zeros; a 12-character name leaves room for one.
  field.resize(13, '\0');
  Append(out, field);
  Long(out, static_cast<uint32_t>(data));
  Word(out, 0x5D9A);
  Word(out, 0x8BB1);
  Word(out, 0xBEEF);
  if (method != 1) Long(out, 3000);
  Data(out, data);
}

std::vector<std::string> Names(Bytes bytes, ArchiveKind kind, size_t capacity = TextCapacity) {
  MemoryStream stream(std::move(bytes));
  ArchiveWalk walk(stream, kind, capacity);
  std::vector<std::string> names;
  while (const std::optional<ArchiveMember> member = walk.Next()) names.push_back(member->Name);
  return names;
}

using testing::ElementsAre;

TEST(ArchiveWalkTest, FindsEveryMemberOfEachLzhLevel) {
  for (const int level : {0, 1, 2}) {
    Bytes archive;
    LzhMember(archive, level, "JIMMY.STM", 300);
    LzhMember(archive, level, "OXYGENE.MOD", 0);
    LzhMember(archive, level, "LAST.S3M", 20);
    Bytes closed = archive;
    closed.push_back(0);
    // The closing zero byte may be missing: the end of the file must end the walk just as well.
    EXPECT_THAT(Names(closed, ArchiveKind::Lzh), ElementsAre("JIMMY.STM", "OXYGENE.MOD", "LAST.S3M"))
        << level;
    EXPECT_THAT(Names(archive, ArchiveKind::Lzh), ElementsAre("JIMMY.STM", "OXYGENE.MOD", "LAST.S3M"))
        << level;
  }
}

TEST(ArchiveWalkTest, LzhExtendedHeadersGiveNameAndDirectory) {
  Bytes archive;
  // The 0x01 extension replaces the short name. The packed size written is 10 + 5 + 18 = 33, of
  // which 10 is data.
  LzhMember(archive, 1, "SHORT", 10, {{0x00, "\x12\x34"}, {0x01, "LONGER NAME.MOD"}});
  LzhMember(archive, 2, "SONG.MOD", 10, {{0x02, "MODS\xFFOLD"}});
  LzhMember(archive, 1, "NEXT.MOD", 10);
  archive.push_back(0);
  MemoryStream stream(archive);
  ArchiveWalk walk(stream, ArchiveKind::Lzh);
  const std::optional<ArchiveMember> first = walk.Next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Name, "LONGER NAME.MOD");
  EXPECT_EQ(first->PackedSize, 10U);  // the extended headers are not packed data
  EXPECT_EQ(first->Method, "-lh5-");
  const std::optional<ArchiveMember> second = walk.Next();
  ASSERT_TRUE(second);
  // 0xFF separates directories in the extension. It becomes a backslash, and another joins the
  // directory to the name, though the name comes first in the chain.
  EXPECT_EQ(second->Name, "MODS\\OLD\\SONG.MOD");
  EXPECT_EQ(walk.Next()->Name, "NEXT.MOD");
  EXPECT_FALSE(walk.Next());
  EXPECT_FALSE(walk.Next());
}

TEST(ArchiveWalkTest, LzhLevelTwoTimeBecomesDos) {
  Bytes archive;
  LzhMember(archive, 2, "A", 0);
  MemoryStream stream(archive);
  LzhEntryHeader header;
  ASSERT_TRUE(ReadLzhHeader(stream, header));
  EXPECT_EQ(header.Level, 2);
  EXPECT_EQ(header.SystemByte, 'U');
  EXPECT_EQ(header.Crc, 0xBEEF);
  // 2026-12-26 17:29:33 UTC
  EXPECT_EQ(header.TimeDate >> 16, (46U << 9) | (12U << 5) | 26U);
  // Seconds are kept in twos, so 33 is stored as 16.
  EXPECT_EQ(header.TimeDate & 0xFFFF, (17U << 11) | (29U << 5) | 16U);
  EXPECT_EQ(stream.Position(), archive.size());
}

TEST(ArchiveWalkTest, EndsOnDamagedOrCutLzh) {
  Bytes good;
  LzhMember(good, 1, "GOOD.MOD", 10);

  Bytes cut_data = good;
  LzhMember(cut_data, 0, "CUT.MOD", 100);
  // One missing data byte is enough to drop a member whose header is whole.
  cut_data.resize(cut_data.size() - 1);
  EXPECT_THAT(Names(cut_data, ArchiveKind::Lzh), ElementsAre("GOOD.MOD"));

  Bytes cut_header = good;
  LzhMember(cut_header, 2, "CUT.MOD", 0);
  cut_header.resize(good.size() + 15);
  EXPECT_THAT(Names(cut_header, ArchiveKind::Lzh), ElementsAre("GOOD.MOD"));

  Bytes level3 = good;
  LzhMember(level3, 0, "X", 0);
  // Offset 20 of a level 0 or 1 header is the level byte, and offset 21, patched below, is the
  // length of the name.
  level3[good.size() + 20] = 3;
  EXPECT_THAT(Names(level3, ArchiveKind::Lzh), ElementsAre("GOOD.MOD"));

  // An extended header of size 1 would never move on.
  Bytes stuck = good;
  LzhMember(stuck, 1, "STUCK", 10, {{0x00, "ab"}});
  // Counts back over 10 data bytes, the 5-byte extension and the 2-byte size to reach that size,
  // which was 5.
  stuck[stuck.size() - 10 - 5 - 2] = 1;
  EXPECT_THAT(Names(stuck, ArchiveKind::Lzh), ElementsAre("GOOD.MOD"));

  // A name that runs past the header's own size.
  Bytes long_name = good;
  LzhMember(long_name, 0, "NAME", 0);
  long_name[good.size() + 21] = 200;
  EXPECT_THAT(Names(long_name, ArchiveKind::Lzh), ElementsAre("GOOD.MOD"));
}

TEST(ArchiveWalkTest, ZipStopsAtTheCentralDirectory) {
  Bytes archive;
  ZipMember(archive, "JIMMY.STM", 100, 200);
  ZipMember(archive, "OXYGENE.MOD", 50);
  ZipCentralDirectory(archive);
  ZipMember(archive, "NEVER.MOD", 5);
  EXPECT_THAT(Names(archive, ArchiveKind::Zip), ElementsAre("JIMMY.STM", "OXYGENE.MOD"));

  MemoryStream stream(archive);
  ArchiveWalk walk(stream, ArchiveKind::Zip);
  const std::optional<ArchiveMember> member = walk.Next();
  EXPECT_EQ(member->Method, "zip-8");
  EXPECT_EQ(member->UnpackedSize, 2000U);
  EXPECT_EQ(member->DataPosition, 30U + 9 + 200);
}

TEST(ArchiveWalkTest, ZipNameLongerThanTheTextIsCut) {
  const std::string long_name(255, 'N');
  Bytes archive;
  ZipMember(archive, long_name, 10);
  ZipMember(archive, "B.MOD", 10);
  // The text is cut to 80 characters but the walk must still pass over 255, or it would miss
  // B.MOD.
  EXPECT_THAT(Names(archive, ArchiveKind::Zip, 80), ElementsAre(std::string(80, 'N'), "B.MOD"));

  MemoryStream stream(archive);
  ZipLocalHeader header;
  std::string name = "old";
  ASSERT_TRUE(ReadZipHeader(stream, header, name, 12));
  EXPECT_EQ(name, std::string(12, 'N'));
  EXPECT_EQ(header.NameLength, 255);
}

TEST(ArchiveWalkTest, ZipEndsOnOversizedFieldsAndCuts) {
  Bytes first;
  ZipMember(first, "A.MOD", 10);
  Bytes big_extra = first;
  // An extra field of 256 bytes ends the walk, where 200 was taken above. Names have the same
  // edge: 255 passes, 256 does not.
  ZipMember(big_extra, "B.MOD", 10, 256);
  EXPECT_THAT(Names(big_extra, ArchiveKind::Zip), ElementsAre("A.MOD"));
  Bytes big_name = first;
  ZipMember(big_name, std::string(256, 'x'), 10);
  EXPECT_THAT(Names(big_name, ArchiveKind::Zip), ElementsAre("A.MOD"));
  Bytes cut = first;
  ZipMember(cut, "B.MOD", 10);
  // Leaves the 30 fixed bytes and 3 of the 5 letters of the name.
  cut.resize(first.size() + 33);
  EXPECT_THAT(Names(cut, ArchiveKind::Zip), ElementsAre("A.MOD"));
  // Four bytes of signature and nothing after them.
  Bytes signature_only = first;
  Append(signature_only, "PK\x03\x04");
  EXPECT_THAT(Names(signature_only, ArchiveKind::Zip), ElementsAre("A.MOD"));
}

TEST(ArchiveWalkTest, ArcEndsAtMethodZeroOrDamage) {
  Bytes archive;
  ArcMember(archive, 8, "JIMMY.STM", 100);
  ArcMember(archive, 1, "OLD.MOD", 7);  // the old stored method has no unpacked size
  ArcMember(archive, 2, "TWELVECHARS.", 0);
  Bytes closed = archive;
  closed.push_back(0x1A);
  closed.push_back(0);
  EXPECT_THAT(Names(closed, ArchiveKind::Arc), ElementsAre("JIMMY.STM", "OLD.MOD", "TWELVECHARS."));

  MemoryStream stream(closed);
  ArchiveWalk walk(stream, ArchiveKind::Arc);
  EXPECT_EQ(walk.Next()->Method, "pak-8");
  const std::optional<ArchiveMember> old = walk.Next();
  // With no unpacked size in the header, the packed size stands in for it.
  EXPECT_EQ(old->UnpackedSize, 7U);

  Bytes no_marker = archive;
  no_marker.push_back(0x00);
  no_marker.push_back(8);
  Data(no_marker, 40);
  EXPECT_THAT(Names(no_marker, ArchiveKind::Arc), ElementsAre("JIMMY.STM", "OLD.MOD", "TWELVECHARS."));

  Bytes cut = archive;
  // The last member is a bare 29-byte header, so this cuts into it and leaves the data before it
  // whole.
  cut.resize(cut.size() - 20);
  EXPECT_THAT(Names(cut, ArchiveKind::Arc), ElementsAre("JIMMY.STM", "OLD.MOD"));
}

TEST(ArchiveWalkTest, EndsOnAnyBytesWithMembersInOrder) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes(random() % 200);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // Puts a valid lzh level in place in about half the rounds; with random bytes alone few
    // headers would get past the level.
    if (bytes.size() > 21 && round % 2 == 0) bytes[20] = static_cast<uint8_t>(random() % 3);
    for (const ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::Lzh, ArchiveKind::Arc}) {
      MemoryStream stream(bytes);
      ArchiveWalk walk(stream, kind);
      uint32_t last = 0;
      size_t members = 0;
      while (const std::optional<ArchiveMember> member = walk.Next()) {
        ASSERT_GT(member->DataPosition, last);
        // Added in 64 bits, since a random packed size near 4 GB would wrap a 32-bit sum and pass.
        ASSERT_LE(member->DataPosition + uint64_t{member->PackedSize}, bytes.size());
        last = member->DataPosition;
        // Turns a walk that does not end into a failure instead of a hang.
        ASSERT_LE(++members, bytes.size());
      }
    }
  }
}

}  // namespace
}  // namespace sonvexa
