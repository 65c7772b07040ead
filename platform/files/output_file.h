// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/bytes/byte_sink.h"
#include "platform/files/directory.h"
#include "platform/files/file_handle.h"
#include "platform/files/file_rights.h"
#include "platform/files/write_back.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {

// The archive path names a terminal, where nobody wants an archive's bytes.
class TerminalArchiveError : public Error {
 public:
  using Error::Error;
};

// Where bytes go, all or error: every Write puts out all its bytes or throws
// an Error whose message names the file.
//
// A new file appears under its name only when Commit succeeds, complete: it
// is written unnamed (O_TMPFILE) and linked in at Commit, so that neither a
// failure nor a signal nor SIGKILL leaves a file cut short under its name.
// Where the file system has no unnamed files it is written under a hidden
// random name, readable by its owner only until it is complete, and renamed
// at Commit; a second stop signal removes it, SIGKILL may leave it.
// An existing file of the name is replaced at Commit by a rename, so a hard
// link to it keeps the old content; the new file takes its permission bits,
// ACL and other extended attributes, owner and group, and where it cannot
// the old file stays and Commit fails. A file without any write permission
// and a folder of that name are refused, and stay.
// A stream (a FIFO, a character device, standard output) is written in place.
// An archive that replaces a file starts the write-back of what it has
// written while it is being written (see EarlyWriteBack).
class OutputFile : public ByteSink {
 public:
  // What Commit does when the name is taken by then.
  enum class IfTaken {
    kReplace,  // the new file takes the place of what is there
    kLeave,    // what is there stays, whatever it is, and the new file is dropped
  };
  // `name` in `dir` (which must outlive this); `shown` names it in messages,
  // after `noun` ("Die Datei", an untranslated text of the catalog).
  OutputFile(const Directory& dir, const std::string& name, std::string shown,
             IfTaken if_taken = IfTaken::kReplace,
             // TRANSLATORS: the start of messages about a file to pack, as in "Die Datei
             // »a.txt« kann nicht gelesen werden".
             const char* noun = TrNoop("Die Datei"));
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes an uncommitted new file; a stream is just closed.
  ~OutputFile() override;

  // The archive at `path`: a link is followed to the file it names, unless
  // another user planted it in a sticky folder everybody may write to; a
  // regular file or nothing is written as a new file beside it; a FIFO or a
  // character device is written in place, and so is a pipe or a socket
  // reached through /dev/stdout or /proc/self/fd/N; a terminal
  // (TerminalArchiveError), another socket, a block device, a folder, a
  // read-only file and another user's file or FIFO in a sticky folder
  // everybody may write to are refused.
  static std::unique_ptr<OutputFile> ForArchive(const std::string& path);
  static std::unique_ptr<OutputFile> StandardOutput(std::string shown);

  void Write(const char* data, std::size_t size) override;
  // Puts the file under its name (or, for a stream, closes it).
  void Commit();
  // After Commit with IfTaken::kLeave: whether the name was taken, so that
  // the new file was dropped.
  bool left_taken_name() const { return left_taken_name_; }

  // The file being written, when it is a regular file.
  std::optional<FileId> id() const;
  // Built only when a message needs it: most files are written without one.
  std::string write_failed() const;
  // Whether Commit will put this file in the place of an existing one.
  bool replaces_existing() const { return existed_; }

 private:
  // InputFile copies large contents straight into the descriptor.
  friend class InputFile;
  int fd() const { return handle_.get(); }
  // After bytes went into the descriptor.
  void Wrote();

  OutputFile(Directory&& dir, const std::string& name, std::string shown, const char* noun);
  OutputFile(FileHandle stream, std::string shown, const char* noun);
  void Create(bool inspect_now);
  // Decides from what is at the name now how it is replaced; throws for a
  // folder and a file without write permission.
  void InspectExisting();
  void TakeOverOld();
  [[noreturn]] void ThrowRightsFailed(int errnum) const;
  // Puts the file under a fresh hidden name: `take` tries one name and says
  // whether it took it; a name taken already (EEXIST) is tried again with
  // another, a limited number of times. Returns 0, or the errno of the last
  // try. The name is registered for removal by a second stop signal first.
  int TakeHiddenName(const std::function<bool(const char*)>& take);
  void CreateNamed(unsigned mode);
  void LinkUnderHiddenName();
  void CommitWithoutReplacing();
  [[noreturn]] void ThrowCreateFailed(int errnum) const;
  [[noreturn]] void ThrowWriteFailed(int errnum) const;

  std::optional<Directory> owned_dir_;
  const Directory* dir_ = nullptr;  // none for a stream
  std::string name_;
  std::string shown_;
  std::string noun_;
  FileHandle handle_;
  std::string temp_name_;  // the hidden name of a named new file
  int temp_slot_ = -1;     // its registration for removal by a second stop signal
  bool existed_ = false;   // an old file of the name is to be replaced
  bool inspected_ = false;
  std::optional<FileRights> old_rights_;  // of a regular file being replaced
  bool rights_pending_ = false;           // a named new file gets them when complete
  bool committed_ = false;
  bool never_replace_ = false;
  bool left_taken_name_ = false;
  std::optional<EarlyWriteBack> write_back_;
  std::optional<RoomAhead> room_ahead_;  // an archive's
};

}  // namespace ordnerpack
