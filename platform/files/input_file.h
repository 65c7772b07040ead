// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/directory.h"
#include "platform/files/file_handle.h"

namespace ordnerpack {

class OutputFile;

// Called between blocks of a long copy; may throw to stop the copy.
using BlockHook = std::function<void()>;

// A file read from the start to the end, never backwards. A regular file
// knows its size and identity; a stream (a pipe, standard input) knows
// neither, and is read without seeking.
class InputFile {
 public:
  // A regular file or a link to one. Every message about it begins with
  // `noun` and `shown`: "Die Datei »…« kann nicht gelesen werden". Never
  // waits: a FIFO put in a file's place is refused, not opened for a reader.
  static InputFile OpenPlain(const std::string& path, const char* noun);
  // The same for `name` in `folder`: no path is walked again for each file.
  // `shown` is the file's path for messages.
  static InputFile OpenPlain(const Directory& folder, const std::string& name, std::string shown,
                             const char* noun);
  // A FIFO or a character device named by `path`, read as a stream; waits
  // for a writer as a FIFO does.
  static InputFile OpenStream(const std::string& path, const char* noun);
  // Standard input, whatever it is.
  static InputFile StandardInput(std::string shown, const char* noun);

  // The size at opening; none for a stream.
  std::optional<std::int64_t> size() const { return size_; }
  std::optional<FileId> id() const { return id_; }
  // Built only when a message needs it: most files are read without one.
  std::string read_failed() const;

  // Reads up to `size` bytes, waiting for at least `at_least` of them; fewer
  // only at the end of the file.
  std::size_t Read(char* data, std::size_t size, std::size_t at_least);
  std::size_t Read(char* data, std::size_t size) { return Read(data, size, size); }
  // Passes over `length` bytes.
  void Skip(std::int64_t length);
  // Copies exactly `length` bytes to `out` in blocks, calling `between_blocks`
  // after each block but the last; a file that ends sooner is an Error.
  void CopyTo(OutputFile& out, std::int64_t length, const BlockHook& between_blocks);

  int fd() const { return handle_.get(); }
  // Whether this is a terminal (a console on Windows).
  bool IsTerminal() const;
  std::int64_t position() const { return position_; }

 private:
  InputFile(FileHandle handle, std::string shown, const char* noun);

  FileHandle handle_;
  std::string shown_;  // as given; escaped when a message is built
  const char* noun_;
  std::optional<std::int64_t> size_;
  std::optional<FileId> id_;
  std::int64_t position_ = 0;
};

}  // namespace ordnerpack
