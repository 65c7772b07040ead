// SPDX-License-Identifier: GPL-3.0-or-later
// Files read on Windows: a file on a disk knows its size and identity and is
// read at positions; anything else (a pipe, a console, a device) is read as
// a stream.
#include "platform/files/input_file.h"

#include <algorithm>
#include <memory>

#include "platform/files/output_file.h"
#include "platform/files/read_failure.h"
#include "platform/files/win32/long_path.h"
#include "platform/files/win32/native.h"
#include "platform/process/standard_streams.h"
#include "platform/process/stop_signals.h"
#include "platform/process/win32/stop_request.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

// Between blocks a window may repaint and a cancel may take effect.
constexpr std::int64_t kCopyBlock = 32LL << 20;
constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;
// One call reads at most this much: ReadFile takes a 32-bit length.
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

// Reads what is there, up to `size` bytes, at `offset` (a file on a disk)
// or where the stream is (a negative offset). 0 at the end; a pipe whose
// writer is gone is at its end, too.
bool ReadOnce(HANDLE file, char* data, std::size_t size, std::int64_t offset, DWORD& got) {
  OVERLAPPED at{};
  if (offset >= 0) {
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  }
  got = 0;
  if (::ReadFile(file, data, static_cast<DWORD>(std::min(size, kLargestRead)), &got,
                 offset >= 0 ? &at : nullptr) != 0) {
    return true;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE;
}

}  // namespace

InputFile::InputFile(FileHandle handle, std::string shown, const char* noun)
    : handle_(std::move(handle)), shown_(std::move(shown)), noun_(noun) {
  const HANDLE file = win32::AsHandle(handle_.native());
  if (::GetFileType(file) != FILE_TYPE_DISK) return;
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) == 0) ThrowSystemError(read_failed(), win32::LastError());
  size_ = size.QuadPart;
  id_ = win32::IdentityOf(file);
}

InputFile InputFile::OpenPlain(const Directory& folder, const std::string& name, std::string shown,
                               const char* noun) {
  const std::wstring long_path = win32::LongPath(folder.path() + name);
  // Others may go on reading, writing, renaming: a file in use by another
  // program is read as it is, and a change shows in its size.
  FileHandle handle = win32::Owned(::CreateFileW(
      long_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.valid()) ThrowSystemError(ReadFailedText(noun, shown), win32::LastError());
  InputFile file(std::move(handle), std::move(shown), noun);
  if (!file.size_) {
    // TRANSLATORS: %1 says which file cannot be read; "Sie" is the file.
    throw Error(Format(Tr("%1: Sie ist keine gewöhnliche Datei."), {file.read_failed()}));
  }
  return file;
}

InputFile InputFile::OpenStream(const std::string& path, const char* noun) {
  FileHandle handle = win32::Owned(::CreateFileW(win32::LongPath(path).c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 OPEN_EXISTING, 0, nullptr));
  if (!handle.valid()) ThrowSystemError(ReadFailedText(noun, path), win32::LastError());
  return InputFile(std::move(handle), path, noun);
}

InputFile InputFile::StandardInput(std::string shown, const char* noun) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (StandardStreamWasClosed(0) || input == nullptr || input == INVALID_HANDLE_VALUE) {
    // TRANSLATORS: %1 says which file cannot be read.
    throw Error(
        Format(Tr("%1: Die Standardeingabe ist geschlossen."), {ReadFailedText(noun, shown)}));
  }
  HANDLE own = nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), &own, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
    ThrowSystemError(ReadFailedText(noun, shown), win32::LastError());
  }
  InputFile file(win32::Owned(own), std::move(shown), noun);
  // A file on standard input may have been read from already.
  if (file.size_) {
    LARGE_INTEGER at{};
    const LARGE_INTEGER none{};
    if (::SetFilePointerEx(own, none, &at, FILE_CURRENT) != 0) file.position_ = at.QuadPart;
  }
  return file;
}

ArchiveInput InputFile::ForArchive(const std::string& path, ArchiveStreams streams) {
  // TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
  // kann nicht gelesen werden".
  const char* noun = TrNoop("Die Archivdatei");
  const std::wstring long_path = win32::LongPath(path);
  // A device (\\.\…: a named pipe, a console) is read as a stream.
  if (win32::IsDevicePath(long_path)) {
    if (streams == ArchiveStreams::kRefuse) return {ArchiveKind::kStream, std::nullopt};
    InputFile stream = OpenStream(path, noun);
    if (stream.IsTerminal()) return {ArchiveKind::kTerminal, std::nullopt};
    return {ArchiveKind::kStream, std::move(stream)};
  }
  const DWORD attributes = ::GetFileAttributesW(long_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (win32::IsMissing(error)) return {ArchiveKind::kMissing, std::nullopt};
    return {ArchiveKind::kUnreachable, std::nullopt, static_cast<int>(error)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {ArchiveKind::kFolder, std::nullopt};
  // A hidden or system file is read as any other.
  return {ArchiveKind::kPlainFile, OpenPlain(path, noun)};
}

bool InputFile::IsTerminal() const {
  DWORD mode = 0;
  return ::GetConsoleMode(win32::AsHandle(handle_.native()), &mode) != 0;
}

std::size_t InputFile::ReadFromFile(char* data, std::size_t size, std::size_t at_least) {
  const HANDLE file = win32::AsHandle(handle_.native());
  std::size_t total = 0;
  while (total < at_least && total < size) {
    DWORD got = 0;
    const std::int64_t offset = size_ ? position_ + static_cast<std::int64_t>(total) : -1;
    // A stop request ends the wait for a quiet writer.
    if (offset < 0 && !win32::WaitUntilReadable(file)) ThrowStopped();
    if (!ReadOnce(file, data + total, size - total, offset, got)) {
      ThrowSystemError(read_failed(), win32::LastError());
    }
    if (got == 0) break;
    total += got;
  }
  position_ += static_cast<std::int64_t>(total);
  return total;
}

void InputFile::CopyToFile(OutputFile& out, std::int64_t length, const BlockHook& between_blocks) {
  // One buffer per thread for all copies.
  thread_local const std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
  while (length > 0) {
    std::int64_t block = std::min(length, kCopyBlock);
    length -= block;
    while (block > 0) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(block, kCopyBuffer));
      const std::size_t got = ReadFromFile(buffer.get(), want, 1);
      if (got == 0) ThrowShortRead(read_failed());
      out.Write(buffer.get(), got);
      block -= static_cast<std::int64_t>(got);
    }
    if (length > 0 && between_blocks) between_blocks();
  }
}

}  // namespace ordnerpack
