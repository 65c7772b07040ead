// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/posix/copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/process/stop_signals.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack::copy {

// Moves bytes between descriptors by three routes: through a mapping, inside the kernel, or
// through a buffer. CopyMapped and CopyKernel return false only while nothing has been written, so
// a caller can then take another route from the same offset; once bytes are out, a failure throws
// instead. CopyMapped and CopyBuffered hand their bytes to WriteAll, which turns the errno from
// WriteFully into an exception. Output goes to the descriptor's current position, so the order of
// the calls is the order of the bytes.
int WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& write_failed,
              const std::string* source_read_failed) {
  const int err = WriteFully(fd, data, size);
  if (err == 0) return;
  // A mapped source that was cut short meanwhile makes write fail with EFAULT, since its pages can
  // no longer be read; that is blamed on the source, not on the output. CopyBuffered passes no
  // source text, as its bytes are already in memory.
  if (err == EFAULT && source_read_failed != nullptr) ThrowShortRead(*source_read_failed);
  ThrowSystemError(write_failed, err);
}

// Stops once at_least bytes are in, so 1 accepts whatever the first successful read brings, with
// size as the upper bound. A negative offset reads from the descriptor's own position, waiting
// first so that a stop can end the read. End of input leaves error at 0 with a short total; after
// an error the total still counts the bytes read before it.
std::size_t ReadFully(int fd, char* data, std::size_t size, std::int64_t offset,
                      std::size_t at_least, int& error) {
  error = 0;
  std::size_t total = 0;
  while (total < at_least && total < size) {
    if (offset < 0 && !WaitUntilReadable(fd)) {
      error = kStopped;
      break;
    }
    const ssize_t got = offset >= 0 ? ::pread(fd, data + total, size - total,
                                              offset + static_cast<std::int64_t>(total))
                                    : ::read(fd, data + total, size - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

namespace {

// The window stays small: it is mapped, written and unmapped again, so the
// memory a copy holds does not grow with the file.
constexpr std::int64_t kMapWindow = 1 << 20;

class MappedWindow {
 public:
  MappedWindow(int fd, std::int64_t offset, std::size_t length) : length_(length) {
    address_ = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, offset);
  }
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;
  ~MappedWindow() {
    if (valid()) ::munmap(address_, length_);
  }
  bool valid() const { return address_ != MAP_FAILED; }
  const char* data() const { return static_cast<const char*>(address_); }

 private:
  void* address_;
  std::size_t length_;
};

bool KernelCopyUnsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF ||
         err == ETXTBSY;
}

}  // namespace

bool CopyMapped(int in_fd, std::int64_t offset, int out_fd, std::int64_t length,
                const std::string& read_failed, const std::string& write_failed) {
  static const std::int64_t page = ::sysconf(_SC_PAGESIZE);
  bool first = true;
  while (length > 0) {
    // mmap takes only page-aligned offsets. With 4096-byte pages, offset 5000 gives start 4096,
    // skip 904 and a span of at most 1047672; the next window then begins on a page boundary, at
    // 1052672.
    const std::int64_t start = offset & ~(page - 1);
    const std::int64_t skip = offset - start;
    const std::int64_t span = std::min(length, kMapWindow - skip);
    const MappedWindow window(in_fd, start, static_cast<std::size_t>(skip + span));
    if (!window.valid()) {
      if (first) return false;
      ThrowSystemError(read_failed, errno);
    }
    first = false;
    WriteAll(out_fd, window.data() + skip, static_cast<std::size_t>(span), write_failed,
             &read_failed);
    offset += span;
    length -= span;
  }
  return true;
}

bool CopyKernel(int in_fd, std::int64_t offset, int out_fd, std::int64_t length,
                const std::string& read_failed, const std::string& write_failed) {
  // The kernel advances this copy by what it took and leaves the input's own position alone; the
  // output's position moves.
  loff_t at = offset;
  bool first = true;
  while (length > 0) {
    const ssize_t copied =
        ::copy_file_range(in_fd, &at, out_fd, nullptr, static_cast<std::size_t>(length), 0);
    if (copied < 0) {
      if (errno == EINTR) continue;
      if (first && KernelCopyUnsupported(errno)) return false;
      // The kernel does not say which side failed; a full disk is the writer's.
      const int err = errno;
      const bool write_side = err == ENOSPC || err == EDQUOT || err == EFBIG || err == EROFS;
      ThrowSystemError(write_side ? write_failed : read_failed, err);
    }
    if (copied == 0) ThrowShortRead(read_failed);
    first = false;
    length -= copied;
  }
  return true;
}

void CopyBuffered(int in_fd, std::int64_t offset, int out_fd, std::int64_t length,
                  const std::string& read_failed, const std::string& write_failed) {
  constexpr std::size_t kBuffer = std::size_t{256} * 1024;
  // One buffer per thread for all blocks of all copies, not one per block.
  thread_local const std::unique_ptr<char[]> buffer(new char[kBuffer]);
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length, kBuffer));
    int error = 0;
    const std::size_t got = ReadFully(in_fd, buffer.get(), want, offset, 1, error);
    if (error == kStopped) ThrowStopped();
    if (error != 0) ThrowSystemError(read_failed, error);
    if (got == 0) ThrowShortRead(read_failed);
    WriteAll(out_fd, buffer.get(), got, write_failed);
    // A negative offset marks a stream and must stay negative, or the next ReadFully would switch
    // to pread.
    if (offset >= 0) offset += static_cast<std::int64_t>(got);
    length -= static_cast<std::int64_t>(got);
  }
}

}  // namespace ordnerpack::copy
