// SPDX-License-Identifier: GPL-3.0-or-later
// Names and paths as Windows takes them: UTF-16 inside, made from the UTF-8
// that the rest of the program speaks, and made whole under the \\?\ prefix,
// which the system takes as it is, at any length: without it, a path of 260
// characters or more is refused.
#pragma once

#include <string>
#include <string_view>

namespace ordnerpack::win32 {

// UTF-8 to UTF-16 and back, by the program's own rules, never the system's
// code pages. A Windows name may hold a lone surrogate; it travels in its
// three-byte form (as in WTF-8), so that every name comes back as it was.
// Bytes that are no UTF-8 become U+FFFD.
std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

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
