/*
 * Puts the DOS object's file calls to work directly, without registers, on drive D: backed by a
 * temporary host directory. The tests open, copy and force handles, send standard output to NUL
 * and back, plug in a device, and read the host files afterwards to see what really happened.
 * Copies of a handle share one open file and its position, and several checks lean on that. Others
 * cover names: which host file a DOS name reaches and which error a failed call gives.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "platform/pc/byte_view.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

namespace fs = std::filesystem;

class HandlesTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // Records a failure but still returns the value; an ASSERT cannot stand in a function that
  // returns something.
  uint16_t OpenOk(std::string_view name, OpenAccess access = OpenAccess::ReadWrite) {
    const DosResult<uint16_t> handle = System.Open(name, access);
    EXPECT_TRUE(handle.Ok()) << name << ": error " << Code(handle.Error);
    return handle.Value;
  }
  // Makes a single read from the current position, so it gives at most the stated number of bytes
  // and moves the position on by what it got.
  std::string ReadAll(uint16_t handle, size_t most = 100) {
    std::vector<uint8_t> buffer(most);
    const DosResult<size_t> read = System.Read(handle, buffer);
    return std::string(AsText(std::span(buffer).first(read.Value)));
  }
  void WriteText(uint16_t handle, std::string_view text) {
    EXPECT_EQ(System.Write(handle, AsBytes(text)).Value, text.size());
  }
  void MakeReadOnly(const std::string& name) {
    fs::permissions(Dir / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
};

TEST_F(HandlesTest, ReadWriteSeekAndTheSizeThatAnEmptyWriteCuts) {
  const DosResult<uint16_t> created = System.Create("D:\\NEW.DAT");
  ASSERT_TRUE(created.Ok());
  EXPECT_GE(created.Value, 5);  // the five standard handles are taken
  WriteText(created.Value, "0123456789");
  EXPECT_EQ(System.Seek(created.Value, -4, SeekOrigin::End).Value, 6U);
  EXPECT_EQ(ReadAll(created.Value), "6789");
  EXPECT_EQ(System.Seek(created.Value, 3, SeekOrigin::Start).Value, 3U);
  // In DOS a write of no bytes sets the file's size to the position, so the ten digits are cut to
  // three.
  EXPECT_EQ(System.Write(created.Value, {}).Value, 0U);
  EXPECT_EQ(System.Close(created.Value), DosError::None);
  EXPECT_EQ(System.Close(created.Value), DosError::InvalidHandle);
  EXPECT_EQ(Dir.Read("NEW.DAT"), "012");

  // A file opened for reading only refuses writes, and the other way round.
  const uint16_t reading = OpenOk("d:new.dat", OpenAccess::Read);
  EXPECT_EQ(System.Write(reading, AsBytes("x")).Error, DosError::AccessDenied);
  const uint16_t writing = OpenOk("D:/NEW.DAT", OpenAccess::Write);
  std::array<uint8_t, 1> byte{};
  EXPECT_EQ(System.Read(writing, byte).Error, DosError::AccessDenied);
}

TEST_F(HandlesTest, DuplicatesShareTheFileAndItsPosition) {
  Dir.Write("a.txt", "abcdef");
  Dir.Write("b.txt", "uvwxyz");
  const uint16_t a = OpenOk("D:\\A.TXT");
  const uint16_t copy = System.Duplicate(a).Value;
  EXPECT_EQ(ReadAll(a, 2), "ab");
  EXPECT_EQ(ReadAll(copy, 2), "cd");
  EXPECT_EQ(System.Close(a), DosError::None);
  // The position is common to both handles, and closing a leaves the file open for the copy, which
  // goes on at byte 4.
  EXPECT_EQ(ReadAll(copy, 2), "ef");

  // Forcing a handle onto another file closes what it stood for only when no copy is left.
  const uint16_t b = OpenOk("D:\\B.TXT");
  // The second handle is the one replaced. Copy was the last handle on A.TXT; now it shares B.TXT
  // with b, so the two reads below follow on each other.
  EXPECT_EQ(System.ForceDuplicate(b, copy), DosError::None);
  EXPECT_EQ(ReadAll(copy, 3), "uvw");
  EXPECT_EQ(ReadAll(b, 3), "xyz");
  EXPECT_EQ(System.ForceDuplicate(42, copy), DosError::InvalidHandle);
}

TEST_F(HandlesTest, StandardOutputGoesToNulAndBack) {
  const uint16_t nul = OpenOk("NUL");
  const uint16_t saved = System.Duplicate(Dos::StdOut).Value;
  EXPECT_EQ(System.ForceDuplicate(nul, Dos::StdOut), DosError::None);
  EXPECT_TRUE(System.IsDevice(Dos::StdOut));
  EXPECT_EQ(System.Write(Dos::StdOut, AsBytes("unseen")).Value, 6U);
  // NUL has no descriptor on the host, and the write still counts all 6 bytes as done.
  EXPECT_EQ(System.HostDescriptor(Dos::StdOut), -1);
  EXPECT_EQ(System.ForceDuplicate(saved, Dos::StdOut), DosError::None);
  EXPECT_EQ(System.Close(saved), DosError::None);
  EXPECT_EQ(System.HostDescriptor(Dos::StdOut), 1);

  // A device name opens the device in any directory and with any extension.
  EXPECT_TRUE(System.IsDevice(OpenOk("D:\\SOMEWHERE\\nul.txt")));
  EXPECT_EQ(System.DeviceControl(nul, 3, 0x45, {}), DosError::InvalidFunction);
}

TEST_F(HandlesTest, AddedDevicesOpenInPlaceOfFiles) {
  struct Recorder final : CharDevice {
    DosError Write(std::span<const uint8_t> bytes, size_t& done) override {
      Written.append(AsText(bytes));
      // WriteText compares this count with the length of the text, so a device has to report all
      // it took.
      done = bytes.size();
      return DosError::None;
    }
    DosError Control(uint8_t category, uint8_t function, FarPtr /*parameters*/) override {
      // Category and function share one number: 3 and 45h are kept as 0345h.
      Controls.push_back(category << 8 | function);
      return DosError::None;
    }
    std::string Written;
    std::vector<int> Controls;
  } recorder;
  System.AddDevice("SBDSP$", recorder);
  const uint16_t handle = System.Create("SBDSP$").Value;
  WriteText(handle, "samples");
  EXPECT_EQ(System.DeviceControl(handle, 0x03, 0x45, {}), DosError::None);
  EXPECT_EQ(recorder.Written, "samples");
  EXPECT_THAT(recorder.Controls, testing::ElementsAre(0x0345));
  EXPECT_FALSE(Dir.Has("SBDSP$"));

  const uint16_t file = System.Create("D:\\OUT.RAW").Value;
  EXPECT_EQ(System.DeviceControl(file, 0x03, 0x45, {}), DosError::InvalidFunction);
}

TEST_F(HandlesTest, AReadOnlyFileIsNeitherWrittenTruncatedNorErasedAlsoForRoot) {
  Dir.Write("keep.mod", "precious");
  // Root passes the host's permission checks, so the refusals below have to come from DOS's own
  // look at the missing write bits.
  MakeReadOnly("keep.mod");
  EXPECT_EQ(System.Open("D:\\KEEP.MOD", OpenAccess::ReadWrite).Error, DosError::AccessDenied);
  EXPECT_EQ(System.Create("D:\\KEEP.MOD").Error, DosError::AccessDenied);
  EXPECT_EQ(System.Erase("D:\\KEEP.MOD"), DosError::AccessDenied);
  EXPECT_EQ(Dir.Read("keep.mod"), "precious");
  EXPECT_EQ(System.Attributes("D:\\KEEP.MOD").Value, attr::Archive | attr::ReadOnly);

  EXPECT_EQ(System.SetAttributes("D:\\KEEP.MOD", attr::Archive), DosError::None);
  EXPECT_EQ(System.Erase("D:\\KEEP.MOD"), DosError::None);
  EXPECT_FALSE(Dir.Has("keep.mod"));
}

TEST_F(HandlesTest, CreateFindsTheFileThatAnyOfItsNamesNames) {
  Dir.Write("Song of the Sea.mod", "old");
  Dir.Write("lower.mod", "old");
  SearchRecord record;
  ASSERT_EQ(System.FindFirst("D:\\SONG*.MOD", 0, record), DosError::None);
  // The search gives the alias of the long name. Create has to find the file behind it and empty
  // that one, or a second file would appear beside it; the count of 2 below shows that none did.
  const uint16_t handle = System.Create("D:\\" + record.Name).Value;
  WriteText(handle, "new");
  System.Close(handle);
  System.Close(System.Create("D:\\LOWER.MOD").Value);
  EXPECT_EQ(Dir.Read("Song of the Sea.mod"), "new");
  EXPECT_EQ(Dir.Read("lower.mod"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 2);
  EXPECT_EQ(System.CreateNew("D:\\LOWER.MOD").Error, DosError::FileExists);
}

TEST_F(HandlesTest, SpellingsOfOneFileShareOneCanonicalName) {
  Dir.Write("mods/Song.mod", "x");
  Dir.Write("mods/Other.mod", "y");
  std::filesystem::create_symlink(Dir / "mods/Song.mod", Dir / "mods/link.mod");
  // Drives count from A: as 0, so 3 is D:. The relative names below start from its current
  // directory, \MODS.
  ASSERT_EQ(System.SetCurrentDrive(3), DosError::None);
  ASSERT_EQ(System.ChangeDirectory("\\MODS"), DosError::None);
  EXPECT_EQ(System.CanonicalName("song.mod").Value, "D:\\MODS\\SONG.MOD");
  EXPECT_EQ(System.CanonicalName("..\\mods\\.\\SONG.MOD").Value, "D:\\MODS\\SONG.MOD");
  EXPECT_EQ(System.CanonicalName("new\\x.mod").Value, "D:\\MODS\\NEW\\X.MOD");
  EXPECT_EQ(System.CanonicalName("*.mod").Value, "D:\\MODS\\*.MOD");
  // A device keeps no drive or directory in its full name, whatever stood before it.
  EXPECT_EQ(System.CanonicalName("c:\\x\\nul.txt").Value, "NUL");
  EXPECT_TRUE(System.SameFile("SONG.MOD", "D:\\MODS\\LINK.MOD"));
  EXPECT_FALSE(System.SameFile("SONG.MOD", "OTHER.MOD"));
  EXPECT_FALSE(System.SameFile("SONG.MOD", "MISSING.MOD"));
}

TEST_F(HandlesTest, RenameNeverReplacesAndMkdirRmdirKeepDosRules) {
  Dir.Write("a.mod", "a");
  Dir.Write("b.mod", "b");
  std::filesystem::create_directory(Dir / "sub");
  EXPECT_EQ(System.Rename("D:\\A.MOD", "D:\\B.MOD"), DosError::AccessDenied);
  EXPECT_EQ(Dir.Read("b.mod"), "b");
  EXPECT_EQ(System.Rename("D:\\A.MOD", "D:\\SUB\\C.MOD"), DosError::None);
  // The new name is stored on the host as DOS spelled it, while sub, which was there before, keeps
  // its lower case.
  EXPECT_EQ(Dir.Read("sub/C.MOD"), "a");
  EXPECT_EQ(System.Rename("D:\\B.MOD", "C:\\B.MOD"), DosError::NotSameDevice);
  EXPECT_EQ(System.Rename("D:\\GONE.MOD", "D:\\X.MOD"), DosError::FileNotFound);

  EXPECT_EQ(System.MakeDirectory("D:\\SUB"), DosError::AccessDenied);
  EXPECT_EQ(System.MakeDirectory("D:\\NEW"), DosError::None);
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "NEW"));
  EXPECT_EQ(System.RemoveDirectory("D:\\SUB"), DosError::AccessDenied);  // not empty
  System.SetCurrentDrive(3);
  System.ChangeDirectory("\\NEW");
  // A drive's current directory cannot be removed; after the step back to the root the same call
  // succeeds.
  EXPECT_EQ(System.RemoveDirectory("D:\\NEW"), DosError::CurrentDirectory);
  System.ChangeDirectory("\\");
  EXPECT_EQ(System.RemoveDirectory("D:\\NEW"), DosError::None);
  EXPECT_EQ(System.ChangeDirectory("D:\\NEW"), DosError::PathNotFound);
}

TEST_F(HandlesTest, ErrorsOfOpenNameWhatIsMissing) {
  fs::create_directory(Dir / "dir");
  struct Case {
    std::string Name;
    DosError Error;
  };
  // A missing last part gives FileNotFound, and a missing directory or drive, a step above the
  // root or an empty name gives PathNotFound. A directory cannot be opened as a file. The
  // over-long name is merely not found.
  for (const Case& c : std::vector<Case>{{"D:\\MISSING.MOD", DosError::FileNotFound},
                                         {"D:\\NODIR\\X.MOD", DosError::PathNotFound},
                                         {"D:\\DIR", DosError::AccessDenied},
                                         {"Q:\\X.MOD", DosError::PathNotFound},
                                         {"D:\\LONGFILENAME.MOD", DosError::FileNotFound},
                                         {"D:\\..\\X.MOD", DosError::PathNotFound},
                                         {"", DosError::PathNotFound}}) {
    EXPECT_EQ(System.Open(c.Name, OpenAccess::Read).Error, c.Error) << c.Name;
  }
  std::vector<uint16_t> handles;
  Dir.Write("x", "");
  // A trailing dot says that there is no extension.
  const DosResult<uint16_t> dotted = System.Open("D:\\X.", OpenAccess::Read);
  ASSERT_TRUE(dotted.Ok());
  // Left open, this handle would make the count below one short.
  System.Close(dotted.Value);
  for (DosResult<uint16_t> handle = System.Open("D:\\X", OpenAccess::Read); handle.Ok();
       handle = System.Open("D:\\X", OpenAccess::Read)) {
    handles.push_back(handle.Value);
  }
  // Five of the table's places belong to the standard handles; the next open finds no place left.
  EXPECT_EQ(handles.size(), Dos::HandleCount - 5U);
  EXPECT_EQ(System.Open("D:\\X", OpenAccess::Read).Error, DosError::TooManyOpenFiles);
}

}  // namespace
}  // namespace sonvexa
