/*
 * Runs small loader functions through a module object to pin down which error code, texts and
 * names it ends with. RunLoaders is fed from memory streams, Load from files in a temporary folder
 * reached by DOS paths. The loaders report through static fields that outlast a test, so a test
 * that counts calls must zero the counter first. The other tests fill the module by hand and check
 * how its patterns, orders and names follow from the channel count and the settings.
 */
#include "engine/module/module_object.h"

#include <gmock/gmock.h>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

// A loader that takes every file and remembers what it saw.
struct Seen {
  static inline int Calls = 0;
  static inline uint8_t FirstByte = 0;
};
void TakeAll(ModuleObject& module, Stream& /*stream*/, ByteView header) {
  ++Seen::Calls;
  Seen::FirstByte = header.Byte(0);
  module.ErrorCode = LoadError::Loaded;
}
// Leaves ErrorCode alone, which passes the file on to the next loader even though the format code
// and the stream position have changed.
void Refuse(ModuleObject& module, Stream& stream, ByteView /*header*/) {
  ++Seen::Calls;
  module.FormatCode = ModuleFormat::JmPlayer;
  stream.Seek(100);
}
void RunOutOfMemory(ModuleObject& /*module*/, Stream& /*stream*/, ByteView /*header*/) {
  throw std::bad_alloc();
}

class ModuleObjectTest : public testing::Test {
 protected:
  // The module works on this very object, not a copy: tests flip flags here after construction and
  // the module follows them. Declared before the module, it is built first and destroyed last.
  EngineSettings settings;
  ModuleObject module{settings, std::pmr::new_delete_resource()};
};

TEST_F(ModuleObjectTest, TheHeaderMustBeWhole) {
  const std::array<Loader, 2> loaders{Refuse, TakeAll};
  Seen::Calls = 0;
  // One byte short of the 2048 that make a whole header, so no loader is called. DosCode stays 0,
  // as this is no DOS error.
  MemoryStream short_file(std::vector<uint8_t>(2047, 7));
  module.RunLoaders(short_file, loaders);
  EXPECT_EQ(module.ErrorCode, LoadError::FileDamaged);
  EXPECT_EQ(module.ErrorText(), "File Damaged");
  EXPECT_EQ(module.DosCode, 0);
  EXPECT_EQ(Seen::Calls, 0);

  module.Reset();
  MemoryStream file(std::vector<uint8_t>(2048, 7));
  module.RunLoaders(file, loaders);
  EXPECT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.ErrorText(), "");
  // Calls was still 0 after the short file, so 2 means that Refuse and TakeAll ran once each.
  EXPECT_EQ(Seen::Calls, 2);
  EXPECT_EQ(Seen::FirstByte, 7);
}

TEST_F(ModuleObjectTest, AFailedAllocationIsOutOfMemory) {
  // TakeAll stands second: if the search went on after the exception, the code would end as
  // Loaded.
  const std::array<Loader, 2> loaders{RunOutOfMemory, TakeAll};
  MemoryStream file(std::vector<uint8_t>(2048));
  module.RunLoaders(file, loaders);
  EXPECT_EQ(module.ErrorCode, LoadError::OutOfMemory);
  EXPECT_EQ(module.ErrorText(), "Out Of Memory");
}

TEST_F(ModuleObjectTest, MonoAndSpatialTogetherAreBothCleared) {
  settings.MonoMode = true;
  settings.SpatialSound = true;
  MemoryStream file(std::vector<uint8_t>(2048));
  module.RunLoaders(file, std::array<Loader, 1>{TakeAll});
  EXPECT_FALSE(settings.MonoMode);
  EXPECT_FALSE(settings.SpatialSound);
}

TEST_F(ModuleObjectTest, ItemsAreMadeOnDemandFromZero) {
  SampleObject* third = module.Sample(3);
  ASSERT_NE(third, nullptr);
  // Making sample 3 fills the list from index 0, hence four entries. FindSample, unlike Sample,
  // makes nothing and gives null for 4.
  EXPECT_EQ(module.Samples.Count(), 4U);
  EXPECT_EQ(module.Sample(3), third);
  EXPECT_EQ(module.FindSample(4), nullptr);

  // Mono widens a pattern to at least 8 channels and spatial sound to at least 6, while 10 stays
  // 10. Each check asks for a new pattern number, so the width comes from the settings of that
  // moment.
  module.ChannelCount = 4;
  settings.MonoMode = true;
  EXPECT_EQ(module.Pattern(1)->Channels(), 8);
  settings.MonoMode = false;
  settings.SpatialSound = true;
  EXPECT_EQ(module.Pattern(2)->Channels(), 6);
  module.ChannelCount = 10;
  EXPECT_EQ(module.Pattern(3)->Channels(), 10);
}

TEST_F(ModuleObjectTest, NoteCellsComeFromThePatternAtTheOrder) {
  module.ChannelCount = 2;
  PatternObject* pattern = module.Pattern(1);
  std::array<NoteCell, TrackRows> cells{};
  // Orders, rows and channels count from 1 in ReadNoteCell but the arrays from 0, so cells[4] is
  // row 5 and OrderList[255] is order 256, the last one. An order out of range, an order entry of
  // 0 or a channel without a track reads as a blank cell.
  cells[4] = {.Instrument = 2, .Period = 428, .Effect = 12, .Param = 3};
  module.Track(1)->StoreRows(cells);
  pattern->SetTrack(2, 1);
  module.OrderList[0] = 1;  // order 1: pattern 1; order 2: the empty slot
  module.OrderList[255] = 1;

  EXPECT_EQ(module.ReadNoteCell(1, 5, 2), cells[4]);
  EXPECT_EQ(module.ReadNoteCell(256, 5, 2), cells[4]);
  EXPECT_EQ(module.ReadNoteCell(1, 5, 1), NoteCell{});
  EXPECT_EQ(module.ReadNoteCell(2, 5, 2), NoteCell{});
  EXPECT_EQ(module.ReadNoteCell(0, 5, 2), NoteCell{});
  EXPECT_EQ(module.ReadNoteCell(257, 5, 2), NoteCell{});
  EXPECT_EQ(module.PatternAtOrder(1), pattern);
  EXPECT_EQ(module.OrderEntry(300), 0);
}

TEST_F(ModuleObjectTest, NamesOfFormatsAndSides) {
  EXPECT_EQ(module.FormatName(), "Unknown");
  module.FormatCode = ModuleFormat::ModEdit;
  module.ModEditVersion = 3;
  EXPECT_EQ(module.FormatName(), "ModEdit v3.00");
  module.FormatCode = ModuleFormat::ScreamTracker3Beta;
  EXPECT_EQ(module.FormatName(), "Scream Tracker 3.0\xE1");

  module.FormatCode = ModuleFormat::NoiseTracker;
  module.ChannelCount = 4;
  // The letters repeat LRRL up to the widened channel count: 4 channels give 8 letters in mono and
  // 6 with spatial sound.
  EXPECT_EQ(module.PanLetters(), "LRRL");
  settings.MonoMode = true;
  EXPECT_EQ(module.PanLetters(), "LRRLLRRL");
  settings.MonoMode = false;
  settings.SpatialSound = true;
  EXPECT_EQ(module.PanLetters(), "LRRLLR");
  module.FormatCode = ModuleFormat::ScreamTracker3;
  module.ChannelCount = 10;
  EXPECT_EQ(module.PanLetters(), "LRRLLRRLLR");
}

class ModuleLoadTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  EngineSettings settings;
  ModuleObject module{settings, std::pmr::new_delete_resource()};
};

TEST_F(ModuleLoadTest, OpensByDosNameAndNamesTheParts) {
  // The temporary folder appears as drive D:, and DOS names match whatever their case.
  Dir.Write("mods/song.wow", std::string(2048, 'x'));
  module.SetUserText("twenty characters...");
  module.LoadFirstOrder = 3;
  module.TitleString = "old";
  Seen::Calls = 0;
  module.Load(System, "d:\\mods\\song.wow", std::array<Loader, 1>{TakeAll});
  EXPECT_EQ(module.ErrorCode, LoadError::Loaded);
  EXPECT_EQ(module.DosCode, 0);
  EXPECT_EQ(Seen::FirstByte, 'x');
  EXPECT_EQ(module.Directory, "D:\\MODS\\");
  EXPECT_EQ(module.BaseName, "SONG");
  EXPECT_EQ(module.Extension, ".WOW");
  // Of the twenty characters, the first 12 are kept. User text and first order outlive a load,
  // while the title is cleared.
  EXPECT_EQ(module.UserText(), "twenty chara");
  EXPECT_EQ(module.LoadFirstOrder, 3);
  EXPECT_EQ(module.TitleString, "");
}

TEST_F(ModuleLoadTest, FailuresToOpenAndToRead) {
  module.Load(System, "D:\\MISSING.MOD", std::array<Loader, 1>{TakeAll});
  EXPECT_EQ(module.ErrorCode, LoadError::FileOpenError);
  EXPECT_EQ(module.ErrorText(), "File Open Error");
  // DOS error 2 is "file not found". The next load has to bring it back to 0, as no Reset is
  // called in between.
  EXPECT_EQ(module.DosCode, 2);

  Dir.Write("SHORT.MOD", std::string(2047, 'x'));
  module.Load(System, "D:\\SHORT.MOD", std::array<Loader, 1>{TakeAll});
  EXPECT_EQ(module.ErrorCode, LoadError::FileDamaged);
  EXPECT_EQ(module.DosCode, 0);

  Dir.Write("NONE.MOD", std::string(4000, 'x'));
  module.Load(System, "D:\\NONE.MOD", std::array<Loader, 1>{Refuse});
  // When every loader refuses, the code is None rather than an error, and the format code set by
  // the last one remains.
  EXPECT_EQ(module.ErrorCode, LoadError::None);
  EXPECT_EQ(module.FormatCode, ModuleFormat::JmPlayer);
}

}  // namespace
}  // namespace sonvexa
