/*
 * Saves and loads SONVEX.CFG through the emulated DOS and checks the outcome on the host's side of
 * the same directory. A save first builds SONVEX.$$$ and then puts it in the old file's place, so
 * the tests watch both names. Each test gets a fixture, and so a directory, of its own.
 */
#include "settings/config_file.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class ConfigFileTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  // Device numbers count from 1 in this order, so "AdLib" loads back as 2.
  static constexpr std::array<std::string_view, 2> Engine = {"PC Speaker", "AdLib"};
};

TEST_F(ConfigFileTest, SavedSettingsLoadBackWithTheirDeviceNumber) {
  PlayerConfig saved;
  saved.DeviceName = "AdLib";
  saved.MasterVolume = 12;
  // The save does not create a missing directory, but reports it.
  EXPECT_EQ(SaveConfig(System, "D:\\SUITE", saved), Code(DosError::PathNotFound));
  std::filesystem::create_directory(Dir / "SUITE");
  EXPECT_EQ(SaveConfig(System, "D:\\SUITE", saved), 0);
  EXPECT_EQ(Dir.Read("SUITE/SONVEX.CFG"), ConfigText(saved));

  PlayerConfig loaded;
  LoadConfig(System, "D:\\SUITE\\", loaded, Engine);
  EXPECT_EQ(loaded.MasterVolume, 12);
  EXPECT_EQ(loaded.DeviceNumber, 2);

  // A second save takes the first one's place.
  saved.MasterVolume = 13;
  EXPECT_EQ(SaveConfig(System, "D:\\SUITE\\", saved), 0);
  EXPECT_EQ(Dir.Read("SUITE/SONVEX.CFG"), ConfigText(saved));
  EXPECT_FALSE(Dir.Has("SUITE/SONVEX.$$$"));
}

TEST_F(ConfigFileTest, MissingOrForeignFileKeepsTheDefaults) {
  PlayerConfig config;
  config.DeviceName = "Nothing of the engine's";
  config.DeviceNumber = 5;
  // Neither a missing file nor an unknown device name may touch the settings, so number 5
  // survives.
  EXPECT_FALSE(ReadConfigFile(System, "D:\\", config));
  LoadConfig(System, "D:\\", config, Engine);
  EXPECT_EQ(config.DeviceNumber, 5);
  Dir.Write("SONVEX.CFG", "[Volume]\r\n1\r\n");
  EXPECT_FALSE(ReadConfigFile(System, "D:\\", config));
  EXPECT_EQ(config.MasterVolume, 64);
}

TEST_F(ConfigFileTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string old = ConfigText(PlayerConfig{});
  Dir.Write("SONVEX.CFG", old);
  PlayerConfig changed;
  changed.MasterVolume = 1;

  // Something in the way of the new file.
  std::filesystem::create_directory(Dir / "SONVEX.$$$");
  // A directory that holds the temporary name makes the save fail before the old file is touched.
  EXPECT_NE(SaveConfig(System, "D:\\", changed), 0);
  EXPECT_EQ(Dir.Read("SONVEX.CFG"), old);
  std::filesystem::remove(Dir / "SONVEX.$$$");

  // A read-only file stays as it is, and so does the directory.
  System.SetAttributes("D:\\SONVEX.CFG", 0x01);
  EXPECT_EQ(SaveConfig(System, "D:\\", changed), Code(DosError::AccessDenied));
  EXPECT_EQ(Dir.Read("SONVEX.CFG"), old);
  EXPECT_FALSE(Dir.Has("SONVEX.$$$"));
}

}  // namespace
}  // namespace sonvexa
