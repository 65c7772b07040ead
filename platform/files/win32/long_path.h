// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as Windows takes them: UTF-16 inside (see utf16.h), made from the
// UTF-8 that the rest of the program speaks, and made whole under the \\?\ prefix,
// which the system takes as it is, at any length: without it, a path of 260
// characters or more is refused.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/win32/utf16.h"

namespace ordnerpack::win32 {

// The path the system is given for `path` (UTF-8, as typed or as joined by
// the program): made full by the system's own rules (the current folder,
// the current folder of another drive, "." and "..", "/" for "\"), then put
// under \\?\, a network path \\server\share\… under \\?\UNC\server\share\….
// A device (NUL, COM1, a pipe \\.\pipe\…) stays in the \\.\ form the system
// gives it, for it is no file; a path under \\?\ already stays as it is.
std::wstring LongPath(const std::string& path);

// The prefixing part of LongPath, for a path the system has made full.
std::wstring UnderLongPrefix(std::wstring_view full_path);

// Whether a path from LongPath names a device or a pipe, not a file.
bool IsDevicePath(std::wstring_view long_path);

}  // namespace ordnerpack::win32
