// SPDX-License-Identifier: GPL-3.0-or-later
// The byte-moving loops of the file services; used by InputFile and
// OutputFile only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/read_failure.h"

namespace ordnerpack::copy {

// Writes all bytes; returns 0, or the errno of the failure (EIO for a write
// that takes nothing), so that the caller builds its message only then.
int WriteFully(int fd, const char* data, std::size_t size);

// Writes all bytes or throws (`write_failed` in the message). Where the bytes
// are a mapped source, `source_read_failed` names it: a source cut short
// shows as EFAULT.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& write_failed,
              const std::string* source_read_failed = nullptr);

// Reads at least `at_least` and at most `size` bytes (fewer only at the end
// of the file), at `offset` when it is not negative, else from the current
// position of a stream; returns the count. A failure sets `error` to its
// errno, so that the caller builds its message only then. A stream is read
// only once it has something, so that a stop signal ends the wait for a
// quiet writer: `error` is then kStopped.
constexpr int kStopped = -1;
std::size_t ReadFully(int fd, char* data, std::size_t size, std::int64_t offset,
                      std::size_t at_least, int& error);

// Strategies for one block of a copy. Each returns false when it cannot be
// used for this pair of files, having copied nothing; the caller then takes
// the next. A source that ends early is an Error.
//   Mapped: write() from a small mapped window of the source; each byte is
//   copied once into whole destination pages, and a source cut short gives
//   EFAULT, never a signal.
//   Kernel: copy_file_range.
//   Buffered: read() and write() through a buffer; works for every pair.
bool CopyMapped(int in_fd, std::int64_t offset, int out_fd, std::int64_t length,
                const std::string& read_failed, const std::string& write_failed);
bool CopyKernel(int in_fd, std::int64_t offset, int out_fd, std::int64_t length,
                const std::string& read_failed, const std::string& write_failed);
// `offset` negative: read from the current position (a stream).
void CopyBuffered(int in_fd, std::int64_t offset, int out_fd, std::int64_t length,
                  const std::string& read_failed, const std::string& write_failed);

}  // namespace ordnerpack::copy
