// SPDX-License-Identifier: GPL-3.0-or-later
// Files written on Windows. A new file is written under a hidden random name
// in the folder of its final name, which nobody else may open meanwhile, and
// put in place in one step once it is complete: MoveFileExW for a new name,
// ReplaceFileW for an existing file, whose attributes (hidden, system) and
// security the new one takes. A failure or a stop removes the hidden file; a
// second stop request removes it too; a killed program may leave it, never a
// file cut short under the final name. A read-only file and a folder of the
// name are refused, and stay.
#include "platform/files/output_file.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "platform/files/paths.h"
#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"
#include "platform/process/standard_streams.h"
#include "platform/process/stop_signals.h"
#include "platform/process/win32/standard_handles.h"
#include "platform/process/win32/temporary_files.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

constexpr int kNameAttempts = 100;
// One call writes at most this much: WriteFile takes a 32-bit length.
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
// What a replaced file hands on to the new one besides its security.
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// "~ordnerpack-….tmp": hidden by its attribute, as Windows hides files; a
// leading dot means nothing there.
std::string RandomHiddenName() {
  // Seeded once from the system's entropy; CREATE_NEW makes a planted name
  // harmless. Files are created on several threads at once.
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = "~ordnerpack-";
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  for (int i = 0; i < 12; ++i) name += kAlphabet[pick(generator)];
  return name + ".tmp";
}

bool IsTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

std::string WriteFailed(const std::string& noun, const std::string& shown) {
  // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
  // name.
  return Format(Tr("%1 %2 kann nicht geschrieben werden"), {Tr(noun.c_str()), Quoted(shown)});
}

// Gives the open file `file` the attributes it is to have under its name.
bool SetAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

}  // namespace

OutputFile::OutputFile(const Directory& dir, const std::string& name, std::string shown,
                       IfTaken if_taken, const char* noun)
    : dir_(&dir),
      name_(name),
      shown_(std::move(shown)),
      noun_(noun),
      never_replace_(if_taken == IfTaken::kLeave) {
  // Many new files in a row: what is at the name is looked at when the file
  // is complete.
  Create(false);
}

OutputFile::OutputFile(Directory&& dir, const std::string& name, std::string shown,
                       const char* noun)
    : owned_dir_(std::move(dir)),
      dir_(&*owned_dir_),
      name_(name),
      shown_(std::move(shown)),
      noun_(noun) {
  // An archive that may not be replaced is refused before it is written.
  Create(true);
}

OutputFile::OutputFile(FileHandle stream, std::string shown, const char* noun)
    : shown_(std::move(shown)), noun_(noun), handle_(std::move(stream)) {}

std::optional<FileId> OutputFile::id() const {
  const HANDLE file = win32::AsHandle(handle_.native());
  if (!handle_.valid() || ::GetFileType(file) != FILE_TYPE_DISK) return std::nullopt;
  return win32::IdentityOf(file);
}

OutputFile::~OutputFile() {
  if (committed_) return;
  handle_ = FileHandle();
  if (!temp_name_.empty()) ::DeleteFileW(win32::LongPath(dir_->path() + temp_name_).c_str());
  ForgetTemporaryFile(temp_slot_);
}

std::unique_ptr<OutputFile> OutputFile::ForArchive(const std::string& path) {
  const std::string shown = DisplayName(path);
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  const char* noun = TrNoop("Die Archivdatei");
  const std::string target = FollowLinks(path);
  const std::wstring long_path = win32::LongPath(target);
  if (win32::IsDevicePath(long_path)) {
    // A device (NUL) or a pipe is written in place.
    FileHandle stream = win32::Owned(::CreateFileW(long_path.c_str(), GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                   OPEN_EXISTING, 0, nullptr));
    if (!stream.valid()) {
      // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
      ThrowSystemError(Format(Tr("%1 %2 kann nicht geöffnet werden"), {Tr(noun), Quoted(shown)}),
                       win32::LastError());
    }
    if (win32::IsConsole(win32::AsHandle(stream.native()))) {
      throw TerminalArchiveError(Format(
          // TRANSLATORS: %1 is the path given as the archive.
          Tr("Ein Archiv wird nicht auf ein Terminal geschrieben; »%1« ist ein Terminal."),
          {shown}));
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(stream), shown, noun));
  }
  const auto [folder, name] = SplitPath(target);
  if (name.empty()) {
    // TRANSLATORS: %1 is "Die Archivdatei", %2 its quoted name.
    throw Error(Format(Tr("%1 %2 hat keinen Dateinamen."), {Tr(noun), Quoted(shown)}));
  }
  return std::unique_ptr<OutputFile>(new OutputFile(Directory::Open(folder), name, shown, noun));
}

std::unique_ptr<OutputFile> OutputFile::StandardOutput(std::string shown) {
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  const char* noun = TrNoop("Die Archivdatei");
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (StandardStreamWasClosed(1) || output == nullptr || output == INVALID_HANDLE_VALUE) {
    // TRANSLATORS: %1 says which file cannot be written.
    throw Error(Format(Tr("%1: Die Standardausgabe ist geschlossen."), {WriteFailed(noun, shown)}));
  }
  HANDLE own = nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), output, ::GetCurrentProcess(), &own, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
    ThrowSystemError(WriteFailed(noun, shown), win32::LastError());
  }
  return std::unique_ptr<OutputFile>(new OutputFile(win32::Owned(own), std::move(shown), noun));
}

void OutputFile::ThrowCreateFailed(int errnum) const {
  ThrowSystemError(
      // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its
      // quoted name.
      Format(Tr("%1 %2 kann nicht angelegt werden"), {Tr(noun_.c_str()), Quoted(shown_)}), errnum);
}

std::string OutputFile::write_failed() const { return WriteFailed(noun_, shown_); }

void OutputFile::ThrowWriteFailed(int errnum) const { ThrowSystemError(write_failed(), errnum); }

void OutputFile::Create(bool inspect_now) {
  if (inspect_now) InspectExisting();
  CreateNamed(0);
}

void OutputFile::InspectExisting() {
  inspected_ = true;
  const DWORD attributes = ::GetFileAttributesW(win32::LongPath(dir_->path() + name_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (!win32::IsMissing(error)) ThrowCreateFailed(static_cast<int>(error));
    existed_ = false;
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
    // name.
    throw Error(Format(Tr("%1 %2 kann nicht angelegt werden: Es gibt dort bereits einen Ordner "
                          "dieses Namens."),
                       {Tr(noun_.c_str()), Quoted(shown_)}));
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its quoted
    // name.
    throw Error(Format(Tr("%1 %2 ist schreibgeschützt und kann nicht ersetzt werden."),
                       {Tr(noun_.c_str()), Quoted(shown_)}));
  }
  existed_ = true;
}

void OutputFile::CreateNamed(unsigned /*mode*/) {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = RandomHiddenName();
    const std::wstring path = win32::LongPath(dir_->path() + name);
    temp_slot_ = win32::RegisterTemporaryPath(path);
    // Nobody else opens it while it is being written; it may only be
    // removed, by a second stop request.
    handle_ = win32::Owned(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (handle_.valid()) {
      temp_name_ = name;
      return;
    }
    error = ::GetLastError();
    ForgetTemporaryFile(temp_slot_);
    temp_slot_ = -1;
    if (!IsTaken(error)) break;
  }
  ThrowCreateFailed(static_cast<int>(error));
}

void OutputFile::Write(const char* data, std::size_t size) {
  const HANDLE file = win32::AsHandle(handle_.native());
  while (size > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (::WriteFile(file, data, chunk, &written, nullptr) == 0) {
      ThrowWriteFailed(win32::LastError());
    }
    if (written == 0) ThrowWriteFailed(ERROR_WRITE_FAULT);
    data += written;
    size -= written;
  }
}

void OutputFile::Wrote() {}

void OutputFile::Commit() {
  if (dir_ == nullptr) {
    if (const int err = handle_.CloseReportingErrno()) ThrowWriteFailed(err);
    committed_ = true;
    return;
  }
  if (never_replace_) {
    CommitWithoutReplacing();
    return;
  }
  const std::wstring final_path = win32::LongPath(dir_->path() + name_);
  const std::wstring temp_path = win32::LongPath(dir_->path() + temp_name_);
  // What is at the name now decides; a read-only file or a folder stays.
  InspectExisting();
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (existed_) {
    const DWORD old = ::GetFileAttributesW(final_path.c_str());
    if (old != INVALID_FILE_ATTRIBUTES) attributes |= old & kCarriedAttributes;
  }
  if (!SetAttributes(win32::AsHandle(handle_.native()), attributes)) {
    ThrowWriteFailed(win32::LastError());
  }
  if (const int err = handle_.CloseReportingErrno()) ThrowWriteFailed(err);
  bool placed = false;
  if (existed_) {
    placed = ::ReplaceFileW(final_path.c_str(), temp_path.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                            nullptr, nullptr) != 0;
    // The old file went meanwhile: the name is new.
    if (!placed && !win32::IsMissing(::GetLastError())) ThrowWriteFailed(win32::LastError());
  }
  if (!placed && ::MoveFileExW(temp_path.c_str(), final_path.c_str(), 0) == 0) {
    const DWORD error = ::GetLastError();
    if (!IsTaken(error)) ThrowWriteFailed(static_cast<int>(error));
    // A file took the name meanwhile: it is replaced as any other.
    InspectExisting();
    if (::ReplaceFileW(final_path.c_str(), temp_path.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr) == 0) {
      ThrowWriteFailed(win32::LastError());
    }
  }
  ForgetTemporaryFile(temp_slot_);
  temp_slot_ = -1;
  committed_ = true;
}

// MoveFileExW without leave to replace fails when the name is taken.
void OutputFile::CommitWithoutReplacing() {
  const std::wstring final_path = win32::LongPath(dir_->path() + name_);
  const std::wstring temp_path = win32::LongPath(dir_->path() + temp_name_);
  if (!SetAttributes(win32::AsHandle(handle_.native()), FILE_ATTRIBUTE_ARCHIVE)) {
    ThrowWriteFailed(win32::LastError());
  }
  if (const int err = handle_.CloseReportingErrno()) ThrowWriteFailed(err);
  if (::MoveFileExW(temp_path.c_str(), final_path.c_str(), 0) == 0) {
    const DWORD error = ::GetLastError();
    const bool taken =
        IsTaken(error) || ::GetFileAttributesW(final_path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!taken) ThrowWriteFailed(static_cast<int>(error));
    ::DeleteFileW(temp_path.c_str());
    left_taken_name_ = true;
  }
  ForgetTemporaryFile(temp_slot_);
  temp_slot_ = -1;
  committed_ = true;
}

}  // namespace ordnerpack
