// SPDX-License-Identifier: GPL-3.0-or-later
// One archive of any bytes, read by the engine and checked against a reading
// of the bytes that shares no code with it. The fuzzer reads in memory; the
// test that replays its seeds also lists and unpacks them as files.
#pragma once

#include <string>

namespace ordnerpack::fuzzing {

// Reads `bytes` from memory twice, once from a source that knows its length
// (as a file does) and once from one that does not (a stream): lists them,
// and reads every entry with its content. Returns what went wrong, or ""
// when everything held:
// - list and the reading succeed exactly when the bytes hold a sound
//   archive, and then give every entry with its name, size and content;
// - a failed one has given the sound entries before the damage (with a
//   known length it may refuse the archive before the first entry instead).
// A failure must be an ordnerpack::Error; anything else thrown passes through.
std::string CheckReading(const std::string& bytes);

// CheckReading, then writes `bytes` as `root`/archiv.dat, lists it and
// unpacks it into a fresh `root`/ziel:
// - list of the file succeeds exactly when the bytes hold a sound archive,
//   and then names every entry with its size;
// - unpack succeeds exactly when the archive is sound and every name fits
//   this file system, and then leaves one file per name with the content of
//   the last entry of that name;
// - a failed unpack leaves the files of the entries before the failing one
//   (or none, when it refuses the archive before the first entry), and no
//   temporary file;
// - nothing appears in `root` beside the archive and the destination.
std::string CheckArchive(const std::string& bytes, const std::string& root);

}  // namespace ordnerpack::fuzzing
