/*
 * Appends raw samples to a descriptor that the object owns. Play writes each block to its end
 * through a helper that keeps SIGPIPE from the program; the first error other than an interruption
 * closes the descriptor, and later calls do nothing.
 */
#include "platform/host/pcm_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace sonvexa {
namespace {

// Writes with SIGPIPE held back, so that a reader that has gone ends the writing and not the program.
ssize_t WriteHoldingPipeSignal(int fd, const void* data, size_t size) {
  sigset_t pipe_signal;
  sigset_t previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = write(fd, data, size);
  if (written < 0 && errno == EPIPE) {
    const timespec now{};
    // The failed write left a SIGPIPE pending, which would strike once the mask is restored. The
    // zero timeout takes it without waiting.
    while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {
    }
    // The last sigtimedwait fails and overwrites errno, which Play tests.
    errno = EPIPE;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

}  // namespace

PcmFile::~PcmFile() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<PcmFile> PcmFile::Open(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "SONVEXA_PCM: cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PcmFile>(fd);
}

void PcmFile::Play(std::span<const int16_t> samples, std::chrono::nanoseconds /*until*/) {
  // Counted in bytes, since a write to a pipe may stop inside a sample.
  const auto* data = reinterpret_cast<const char*>(samples.data());
  size_t left = samples.size_bytes();
  while (fd_ >= 0 && left > 0) {
    const ssize_t written = WriteHoldingPipeSignal(fd_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      close(fd_);
      // Also keeps the destructor from closing it again.
      fd_ = -1;
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace sonvexa
