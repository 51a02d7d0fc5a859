/*
 * Checks a raw sample file against DOS on a temporary directory: on disk it takes bytes and
 * refuses device control, while on a character device it passes the rate through. Errors come back
 * as DOS codes, with 0 for success.
 */
#include "engine/output/dos_raw_sample_file.h"

#include <gmock/gmock.h>

#include "platform/pc/byte_view.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

class DosRawSampleFileTest : public testing::Test, protected test::DosOnTempDir {
 protected:
  DosRawSampleFile file_{System};
};

TEST_F(DosRawSampleFileTest, WritesADiskFileThatRefusesDeviceControl) {
  ASSERT_EQ(file_.Create("D:\\SONG.RAW"), 0);
  EXPECT_FALSE(file_.IsDevice());
  uint16_t rate = 15'909;
  EXPECT_EQ(file_.DeviceIoctl(0x80, 1, &rate), Code(DosError::InvalidFunction));
  EXPECT_EQ(file_.Write(AsBytes("\x80\x81")), 0);
  file_.Close();
  EXPECT_EQ(Dir.Read("SONG.RAW"), "\x80\x81");
  // Close gives up the handle, so a later write must answer an error and not reach the file.
  EXPECT_EQ(file_.Write(AsBytes("x")), Code(DosError::InvalidHandle));
}

TEST_F(DosRawSampleFileTest, HandsTheRateToACharacterDevice) {
  struct RateDevice final : CharDevice {
    explicit RateDevice(Machine& pc) : Pc(pc) {}
    DosError Control(uint8_t category, uint8_t function, FarPtr parameters) override {
      // The rate arrives through a far pointer, so it is read back from the machine's memory.
      if (category == 0x80 && function == 1) Rate = Pc.Memory.Word(parameters);
      return DosError::None;
    }
    Machine& Pc;
    uint16_t Rate = 0;
  } device(Pc);
  System.AddDevice("SBDSP$", device);
  ASSERT_EQ(file_.Create("SBDSP$"), 0);
  EXPECT_TRUE(file_.IsDevice());
  uint16_t rate = 22'095;
  EXPECT_EQ(file_.DeviceIoctl(0x80, 1, &rate), 0);
  EXPECT_EQ(device.Rate, 22'095);
  // Function 0 carries no parameters; the device reads memory for function 1 alone, so null is
  // fine here.
  EXPECT_EQ(file_.DeviceIoctl(0x80, 0, nullptr), 0);
}

TEST_F(DosRawSampleFileTest, AFileThatCannotBeCreatedAnswersItsError) {
  EXPECT_EQ(file_.Create("D:\\NO\\SUCH\\SONG.RAW"), Code(DosError::PathNotFound));
  EXPECT_FALSE(file_.IsDevice());
}

}  // namespace
}  // namespace sonvexa
