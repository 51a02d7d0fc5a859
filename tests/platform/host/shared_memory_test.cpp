#include "platform/host/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace sonvexa::host {
namespace {

constexpr size_t Size = 4096 * 3 + 100;

bool Open(int fd) { return fcntl(fd, F_GETFD) >= 0; }

// What a child finds at the descriptor, tried in a process of its own so that the test's own descriptors
// stay as they are.
void InChild(const std::function<bool()>& check) {
  EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(SharedMemoryTest, AChildMapsTheMemoryThatItsParentHandedOn) {
  SharedMemory parent = SharedMemory::Create(Size);
  ASSERT_TRUE(parent.Valid());
  ASSERT_GT(parent.Descriptor(), SharedMemory::ChildDescriptor);
  EXPECT_EQ(fcntl(parent.Descriptor(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "no other child inherits it";
  parent.Bytes()[Size - 1] = 0x42;
  InChild([&] {
    if (dup2(parent.Descriptor(), SharedMemory::ChildDescriptor) < 0) return false;
    const SharedMemory child = SharedMemory::Inherit(Size);
    if (!child.Valid() || child.Bytes()[Size - 1] != 0x42) return false;
    child.Bytes()[0] = 0x17;
    // Its grandchildren get it only when it hands it on.
    return !Open(SharedMemory::ChildDescriptor) && parent.Bytes()[0] == 0x17;
  });
}

TEST(SharedMemoryTest, AnythingElseAtTheDescriptorIsLeftAlone) {
  SharedMemory other_size = SharedMemory::Create(Size + 1);
  ASSERT_TRUE(other_size.Valid());
  InChild([&] {
    dup2(other_size.Descriptor(), SharedMemory::ChildDescriptor);
    return !SharedMemory::Inherit(Size).Valid() && Open(SharedMemory::ChildDescriptor);
  });

  // Memory of the right size that could still shrink under the mapping.
  InChild([] {
    const int fd = memfd_create("unsealed", 0);
    if (fd < 0 || ftruncate(fd, Size) != 0) return false;
    dup2(fd, SharedMemory::ChildDescriptor);
    return !SharedMemory::Inherit(Size).Valid() && Open(SharedMemory::ChildDescriptor);
  });

  InChild([] {
    close(SharedMemory::ChildDescriptor);
    return !SharedMemory::Inherit(Size).Valid();
  });
}

}  // namespace
}  // namespace sonvexa::host
