#include "platform/host/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace sonvexa::host {
namespace {

// Sealed so that neither side can shrink the file under the other's mapping.
constexpr int SizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;
// Above the descriptors that programs and the standard files take.
constexpr int FirstPrivateDescriptor = 10;

uint8_t* Map(int fd, size_t size) {
  void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return bytes == MAP_FAILED ? nullptr : static_cast<uint8_t*>(bytes);
}

}  // namespace

SharedMemory SharedMemory::Create(size_t size) {
  const int created = memfd_create("sonvexa", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (created < 0) return {};
  // Kept clear of the descriptor where a child looks, so that handing it on is always a copy.
  const int fd = fcntl(created, F_DUPFD_CLOEXEC, FirstPrivateDescriptor);
  close(created);
  if (fd < 0) return {};
  if (ftruncate(fd, static_cast<off_t>(size)) != 0 || fcntl(fd, F_ADD_SEALS, SizeSeals) != 0) {
    close(fd);
    return {};
  }
  uint8_t* bytes = Map(fd, size);
  if (bytes == nullptr) {
    close(fd);
    return {};
  }
  return {fd, bytes, size};
}

SharedMemory SharedMemory::Inherit(size_t size) {
  const int seals = fcntl(ChildDescriptor, F_GET_SEALS);
  struct stat info {};
  if (seals < 0 || (seals & SizeSeals) != SizeSeals || fstat(ChildDescriptor, &info) != 0 ||
      static_cast<size_t>(info.st_size) != size) {
    return {};
  }
  const int fd = fcntl(ChildDescriptor, F_DUPFD_CLOEXEC, FirstPrivateDescriptor);
  if (fd < 0) return {};
  uint8_t* bytes = Map(fd, size);
  if (bytes == nullptr) {
    close(fd);
    return {};
  }
  // The program's own children get it only when it hands it on.
  close(ChildDescriptor);
  return {fd, bytes, size};
}

SharedMemory::~SharedMemory() { Release(); }

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SharedMemory::Release() {
  if (bytes_ != nullptr) munmap(bytes_, size_);
  if (fd_ >= 0) close(fd_);
  bytes_ = nullptr;
  fd_ = -1;
  size_ = 0;
}

}  // namespace sonvexa::host
