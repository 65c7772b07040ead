// SPDX-License-Identifier: GPL-3.0-or-later
// One archive of any bytes, run through list and a full unpack and checked
// against a reading of the bytes that shares no code with the engine. Used by
// the fuzzer and by the test that replays its seeds.
#pragma once

#include <string>

namespace ordnerpack::fuzzing {

// Writes `bytes` as `root`/archiv.dat, lists it and unpacks it into a fresh
// `root`/ziel. Returns what went wrong, or "" when everything held:
// - list succeeds exactly when the bytes hold a sound archive, and then
//   names every entry with its size;
// - unpack succeeds exactly when the archive is sound and every name fits
//   this file system, and then leaves one file per name with the content of
//   the last entry of that name;
// - a failed unpack leaves the files of the entries before the failing one
//   (or none, when it refuses the archive before the first entry), and no
//   temporary file;
// - nothing appears in `root` beside the archive and the destination.
// A failure must be an ordnerpack::Error; anything else thrown passes through.
std::string CheckArchive(const std::string& bytes, const std::string& root);

}  // namespace ordnerpack::fuzzing
