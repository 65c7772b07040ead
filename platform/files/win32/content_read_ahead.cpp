// SPDX-License-Identifier: GPL-3.0-or-later
// ContentReadAhead on Windows reads nothing ahead: what it reads would have
// to be checked against changes of the folder (ReadDirectoryChangesW), which
// this version leaves out. The packer reads each file itself at its turn,
// which is what the bytes read ahead stand for everywhere.
#include "platform/files/content_read_ahead.h"

namespace ordnerpack {

ContentReadAhead::ContentReadAhead(const Directory& folder, std::size_t count, NameAt name_at,
                                   Limits limits)
    : folder_(folder), count_(count), name_at_(std::move(name_at)), limits_(limits) {}

ContentReadAhead::~ContentReadAhead() = default;

std::optional<std::string_view> ContentReadAhead::Take(std::size_t /*index*/) {
  return std::nullopt;
}

}  // namespace ordnerpack
