// A program of the suite and a child of the suite, each on a machine of its own and sharing one block, as
// two processes do.
#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "platform/dos/shared_block.h"
#include "platform/runtime/runtime.h"
#include "tests/support/dos_on_temp_dir.h"

namespace sonvexa {
namespace {

struct Program : test::DosOnTempDir {
  explicit Program(std::span<uint8_t> block_bytes) { System.Shared = SharedBlock::Open(block_bytes); }

  // Writes a text into video memory at a row, as a program draws its screen.
  void Draw(int row, std::string_view text) {
    for (size_t n = 0; n < text.size(); ++n) {
      const FarPtr cell = Run.Devices.Video.Memory() + (row * 80 + static_cast<int>(n)) * 2;
      Pc.Memory.SetByte(cell, static_cast<uint8_t>(text[n]));
      Pc.Memory.SetByte(cell + 1, 0x1F);
    }
  }
  std::string Row(std::span<const uint8_t> cells, int row, size_t length) const {
    std::string text;
    for (size_t n = 0; n < length; ++n) text += static_cast<char>(cells[(row * 80 + n) * 2]);
    return text;
  }

  sonvexa::Host HostInterfaces = Host.Interfaces();
  Runtime Run{HostInterfaces, Pc, System, {.ProgramPath = "C:\\SUITE\\PROGRAM"}};
};

class SuiteChildTest : public testing::Test {
 protected:
  static std::vector<uint8_t> NewBlock() {
    std::vector<uint8_t> bytes(SharedBlock::Size);
    SharedBlock::Format(bytes, std::vector<uint8_t>(SharedBlock::MixerRegisterCount));
    return bytes;
  }

  // The parent at 50 rows with its desktop on the full screen.
  void ParentDesktop() {
    parent_.Run.Devices.Video.LoadRomFont(rom_font::Font8x8);
    parent_.Draw(0, "Desktop");
    parent_.Draw(49, "Status");
    parent_.Pc.Idle();
    ASSERT_TRUE(parent_.Run.Devices.Screen.FullScreen());
  }
  // What Dos::Execute does for a child of the suite before the parent's hook.
  void HandToChild() { parent_.System.Shared->SetScreen(ScreenState::Capture(parent_.Pc.Memory)); }

  std::vector<uint8_t> bytes_ = NewBlock();
  Program parent_{bytes_};
};

TEST_F(SuiteChildTest, TheChildDrawsOverTheParentsScreenAtItsHeightAndGivesItBack) {
  ParentDesktop();
  // Drawn since the last picture: the flush before the child must send it.
  parent_.Draw(1, "Late");
  HandToChild();
  parent_.Run.LendTerminal(true);
  EXPECT_TRUE(parent_.Host.Terminal.KeptForChild);
  EXPECT_EQ(parent_.Host.Terminal.ScreenEnds, 0);
  EXPECT_EQ(parent_.Row(parent_.Host.Terminal.Cells, 1, 4), "Late");

  Program child(bytes_);
  child.Run.ContinueFromParent();
  EXPECT_EQ(child.Run.Devices.Video.Rows(), 50);
  EXPECT_EQ(child.Run.Devices.Text.Window().Bottom, 49);
  ASSERT_EQ(child.Host.Terminal.Continued, 1);
  EXPECT_EQ(child.Host.Terminal.Picture.Rows, 50);
  EXPECT_EQ(child.Row(child.Host.Terminal.Cells, 0, 7), "Desktop");
  EXPECT_EQ(child.Host.Terminal.ScreenEnds, 0);
  // Nothing is drawn again until the child draws.
  child.Pc.Idle();
  EXPECT_EQ(child.Host.Terminal.Pictures, 1);
  child.Draw(0, "Player ");
  child.Pc.Idle();
  EXPECT_EQ(child.Host.Terminal.Pictures, 2);
  EXPECT_EQ(child.Row(child.Host.Terminal.Cells, 49, 6), "Status");
  child.Draw(2, "Unshown");  // too late for a picture of its own: the hand-back draws it
  child.Run.HandBackToParent();
  EXPECT_TRUE(bytes_[offsetof(SharedBlock::Layout, ScreenShown)] == 1);

  parent_.Run.TakeBackTerminal(true);
  const std::vector<uint8_t>& left = parent_.Host.Terminal.LeftByChild;
  ASSERT_EQ(left.size(), 80U * 50 * 2);
  EXPECT_EQ(parent_.Row(left, 0, 7), "Player ");
  EXPECT_EQ(parent_.Row(left, 2, 7), "Unshown");
  // The parent's own screen goes out whole with its next picture.
  const int pictures = parent_.Host.Terminal.Pictures;
  parent_.Pc.Idle();
  EXPECT_EQ(parent_.Host.Terminal.Pictures, pictures + 1);
  EXPECT_EQ(parent_.Row(parent_.Host.Terminal.Cells, 0, 7), "Desktop");
}

TEST_F(SuiteChildTest, AChildThatDiesLeavesNothingToDrawOver) {
  ParentDesktop();
  HandToChild();
  parent_.Run.LendTerminal(true);
  Program child(bytes_);
  child.Run.ContinueFromParent();
  child.Draw(0, "Player");
  child.Pc.Idle();
  // No hand-back: the process ended without one.
  parent_.Run.TakeBackTerminal(true);
  EXPECT_TRUE(parent_.Host.Terminal.LeftByChild.empty());
}

TEST_F(SuiteChildTest, AChildAtAnotherHeightLeavesNothingToDrawOver) {
  ParentDesktop();
  HandToChild();
  parent_.Run.LendTerminal(true);
  Program child(bytes_);
  child.Run.ContinueFromParent();
  child.Run.Devices.Video.LoadRomFont(rom_font::Font8x16);
  child.Draw(0, "Player");
  child.Run.HandBackToParent();
  parent_.Run.TakeBackTerminal(true);
  EXPECT_TRUE(parent_.Host.Terminal.LeftByChild.empty());
}

TEST_F(SuiteChildTest, OtherChildrenAndPlainLinesGetThePlainTerminal) {
  // An outside program: the full screen ends.
  ParentDesktop();
  HandToChild();
  parent_.Run.LendTerminal(false);
  EXPECT_FALSE(parent_.Host.Terminal.KeptForChild);
  EXPECT_EQ(parent_.Host.Terminal.ScreenEnds, 1);
  parent_.Run.TakeBackTerminal(false);
  EXPECT_TRUE(parent_.Host.Terminal.LeftByChild.empty());

  // A child of a parent on plain lines starts on plain lines too, with the parent's video memory.
  parent_.Run.Devices.Screen.EndFullScreen();
  HandToChild();
  parent_.Run.LendTerminal(true);
  EXPECT_FALSE(parent_.Host.Terminal.KeptForChild);
  Program child(bytes_);
  child.Run.ContinueFromParent();
  EXPECT_EQ(child.Host.Terminal.Continued, 0);
  EXPECT_FALSE(child.Run.Devices.Screen.FullScreen());
  child.Run.Devices.Text.Write("plain\r\n");
  EXPECT_EQ(child.Host.Terminal.Text, "plain\r\n");
}

}  // namespace
}  // namespace sonvexa
