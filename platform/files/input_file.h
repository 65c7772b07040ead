// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/byte_source.h"
#include "platform/files/directory.h"
#include "platform/files/file_handle.h"

namespace ordnerpack {

class OutputFile;

// What is at the path given as an archive to read, told by one look at it.
enum class ArchiveKind {
  kPlainFile,    // a regular file, or a link to one
  kStream,       // a FIFO or a character device that is no terminal
  kTerminal,     // a terminal: nobody types an archive, and waiting would look like a hang
  kMissing,      // nothing, or a path through something that is no folder
  kFolder,       // a folder
  kNoFile,       // a socket or a block device: it cannot be read as an archive file
  kUnreachable,  // the path cannot be looked at (no search permission, a loop of links)
};

// Whether a FIFO or a character device at an archive's path is opened.
enum class ArchiveStreams { kRead, kRefuse };

struct ArchiveInput;

// A file read from the start to the end, never backwards. A regular file
// knows its size and identity; a stream (a pipe, standard input) knows
// neither, and is read without seeking.
//
// As a byte source it reads ahead in large blocks for Peek; Read, Skip and
// CopyTo first take what was read ahead, then go to the file itself, and
// CopyTo into an OutputFile moves the bytes between the two descriptors
// without passing them through this process where the system can.
class InputFile : public ByteSource {
 public:
  // A regular file or a link to one. Every message about it begins with
  // `noun` and `shown`: "Die Datei »…« kann nicht gelesen werden". Never
  // waits: a FIFO put in a file's place is refused, not opened for a reader.
  static InputFile OpenPlain(const std::string& path, const char* noun);
  // The same for `name` in `folder`: no path is walked again for each file.
  // `shown` is the file's path for messages.
  static InputFile OpenPlain(const Directory& folder, const std::string& name, std::string shown,
                             const char* noun);
  // Standard input, whatever it is.
  static InputFile StandardInput(std::string shown, const char* noun);
  // The archive at `path`, the reading twin of OutputFile::ForArchive: one
  // look decides what is there. A plain file is opened; a FIFO or a
  // character device is opened as a stream when `streams` says so (waiting
  // for a writer as a FIFO does), and then told as a terminal if it is one;
  // everything else is only told. The front end words what it is told.
  // Messages about the file begin with "Die Archivdatei".
  static ArchiveInput ForArchive(const std::string& path, ArchiveStreams streams);

  // The size at opening; none for a stream.
  std::optional<std::int64_t> size() const { return size_; }
  std::optional<FileId> id() const { return id_; }
  // Built only when a message needs it: most files are read without one.
  std::string read_failed() const;

  std::string_view Peek(std::size_t n) override;
  void Consume(std::size_t n) override { ahead_begin_ += n; }
  std::optional<std::int64_t> remaining() const override;
  // Reads up to `size` bytes, waiting for at least `at_least` of them; fewer
  // only at the end of the file.
  std::size_t Read(char* data, std::size_t size, std::size_t at_least) override;
  std::size_t Read(char* data, std::size_t size) { return Read(data, size, size); }
  // Passes over `length` bytes; a regular file without reading them.
  std::int64_t Skip(std::int64_t length) override;
  // Copies exactly `length` bytes to `sink` in blocks, calling
  // `between_blocks` after each block but the last; a file that ends sooner
  // is an Error.
  std::int64_t CopyTo(ByteSink& sink, std::int64_t length,
                      const BlockHook& between_blocks) override;

  // The bytes taken from the file so far, those read ahead for Peek included.
  std::int64_t position() const { return position_; }
  // Whether the file is a terminal.
  bool IsTerminal() const;

 private:
  InputFile(FileHandle handle, std::string shown, const char* noun);
  // A FIFO or a character device named by `path`, read as a stream; the
  // first read waits for a FIFO's writer. A stop signal ends every wait of a
  // stream for input (CancelledError).
  static InputFile OpenStream(const std::string& path, const char* noun);
  int fd() const { return handle_.get(); }
  std::size_t AheadSize() const { return ahead_end_ - ahead_begin_; }
  // Takes up to `size` bytes of what was read ahead.
  std::size_t TakeAhead(char* data, std::size_t size);
  std::size_t ReadFromFile(char* data, std::size_t size, std::size_t at_least);
  void SkipInFile(std::int64_t length);
  void CopyToFile(OutputFile& out, std::int64_t length, const BlockHook& between_blocks);

  FileHandle handle_;
  std::string shown_;  // as given; escaped when a message is built
  const char* noun_;
  std::optional<std::int64_t> size_;
  std::optional<FileId> id_;
  std::int64_t position_ = 0;
  // Read ahead for Peek and not yet consumed: [ahead_begin_, ahead_end_).
  // Empty until the first Peek, which files read with Read never make.
  std::vector<char> ahead_;
  std::size_t ahead_begin_ = 0;
  std::size_t ahead_end_ = 0;
};

// What InputFile::ForArchive found at the path, and the file it opened.
struct ArchiveInput {
  ArchiveKind kind;
  // Open for a plain file, and for a stream when streams are read.
  std::optional<InputFile> file;
  // For kUnreachable: the system's error number, for the message.
  int error = 0;
};

}  // namespace ordnerpack
