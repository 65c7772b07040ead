// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows sources of the file services share: handles in and out of
// FileHandle, and what the system's answers mean.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/files/file_handle.h"

namespace ordnerpack::win32 {

// A HANDLE is kept as a number in FileHandle.
inline HANDLE AsHandle(FileHandle::Native value) {
  return reinterpret_cast<HANDLE>(value);  // NOLINT(performance-no-int-to-ptr)
}

// A handle the system gave, or none for the invalid values it uses.
inline FileHandle Owned(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return FileHandle();
  return FileHandle(reinterpret_cast<FileHandle::Native>(handle));
}

// The errors that say nothing is at a path.
inline bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
         error == ERROR_INVALID_DRIVE;
}

// Volume and file index: the identity that survives renames.
inline std::optional<FileId> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) == 0) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// GetLastError as the error number of SystemErrorText.
inline int LastError() { return static_cast<int>(::GetLastError()); }

}  // namespace ordnerpack::win32
