// SPDX-License-Identifier: GPL-3.0-or-later
// ReadAhead on Windows warms nothing: the system has no call that asks it to
// read a file into its cache without a reader waiting, and its cache reads
// ahead within each file the packer reads. The packer reads every file
// itself, as it does everywhere; only a cold cache makes it slower.
#include "platform/files/read_ahead.h"

namespace ordnerpack {

ReadAhead::ReadAhead(const std::string& /*folder*/, std::size_t count, NameAt name_at,
                     Limits limits)
    : limits_(limits), count_(count), name_at_(std::move(name_at)), started_(true) {}

ReadAhead::~ReadAhead() = default;

void ReadAhead::Reached(std::size_t /*index*/) {}

}  // namespace ordnerpack
