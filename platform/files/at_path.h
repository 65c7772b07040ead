// SPDX-License-Identifier: GPL-3.0-or-later
// What is at a path, told by a look at it before anything is opened.
#pragma once

#include <optional>
#include <string>

#include "platform/files/file_handle.h"
#include "platform/process/standard_streams.h"

namespace ordnerpack {

// True when `path` names a FIFO or a socket, or a link to one: what is
// written there goes to another program.
bool IsPipe(const std::string& path);

// True when `path` itself (not followed) is a regular file or nothing at all;
// false for a link, a FIFO, a device, a folder, or what cannot be looked at.
bool IsRegularFileOrNothing(const std::string& path);

// The identity of the file `path` names (through links), if there is one.
std::optional<FileId> IdentityOf(const std::string& path);

// Whether `path` leads to the file the stream is on (/dev/stdout, the FIFO
// it is on).
bool PathIsStandardStream(const std::string& path, StandardStream stream);

}  // namespace ordnerpack
