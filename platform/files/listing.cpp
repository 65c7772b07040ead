// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files/codepage.h"
#include "platform/files/error.h"

namespace ordnerpack {
namespace {

// Collects the names of a folder's plain files into a compact list that can be walked in order or
// read by index. The listing loop filters each directory entry by name, mask, type and identity,
// then appends it to the last block, opening a new block when the name does not fit. Each record
// is a two-byte length followed by the name, and both the iterator and the index access decode it
// in the same place.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kLengthSize = 2;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string FolderMessage(const std::string& folder) {
  return "Der Ordner " + Quoted(DisplayName(folder)) + " kann nicht gelesen werden";
}

// Whether a directory entry is a plain file (following links) and, when asked,
// its identity. d_type spares a stat for the common case of a regular file.
bool IsPlainEntry(DIR* dir, const dirent* entry, bool want_id, FileId* id) {
  if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
    return false;
  }
  if (entry->d_type == DT_REG && !want_id) return true;
  struct stat st {};
  if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) return false;  // dangling link
  *id = FileId{st.st_dev, st.st_ino};
  return S_ISREG(st.st_mode);
}

}  // namespace

namespace {

// Copied out with memcpy because a record may start at an odd address. The view points into the
// block, so it is valid only as long as the list keeps that block.
std::string_view NameAt(const char* at) {
  std::uint16_t length = 0;
  std::memcpy(&length, at, kLengthSize);
  return {at + kLengthSize, length};
}

}  // namespace

std::string_view NameList::Iterator::operator*() const {
  return NameAt(list_->blocks_[block_].bytes.get() + offset_);
}

std::string_view NameList::operator[](std::size_t index) const {
  // The upper half is the block number, the lower half the offset: 8589934892 means block 2,
  // offset 300. The index is not checked and must be below size().
  const std::uint64_t position = positions_[index];
  return NameAt(blocks_[position >> 32].bytes.get() + (position & 0xFFFFFFFFU));
}

NameList::Iterator& NameList::Iterator::operator++() {
  const std::size_t length = (**this).size();
  offset_ += kLengthSize + length;
  // Moving to offset 0 of the next block also produces exactly the position of end() after the
  // last name.
  if (offset_ == list_->blocks_[block_].used) {
    ++block_;
    offset_ = 0;
  }
  return *this;
}

void NameList::Add(std::string_view name) {
  // The length field has 16 bits, so a name may have at most 65535 bytes.
  const std::size_t need = kLengthSize + name.size();
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need) {
    Block block;
    // A record larger than the usual block gets a block of its own size, so a record is never
    // split.
    block.capacity = std::max(kBlockSize, need);
    block.bytes.reset(new char[block.capacity]);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  // Must be stored before used grows, as it marks where this record begins.
  positions_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.used);
  const auto length = static_cast<std::uint16_t>(name.size());
  std::memcpy(block.bytes.get() + block.used, &length, kLengthSize);
  std::memcpy(block.bytes.get() + block.used + kLengthSize, name.data(), name.size());
  block.used += need;
  ++count_;
  name_bytes_ += name.size();
}

NameList ListPlainFiles(const std::string& folder, const FileMask& mask,
                        const std::optional<FileId>& exclude) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) ThrowSystemError(FolderMessage(folder), errno);
  NameList names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) ThrowSystemError(FolderMessage(folder), errno);
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' || name[0] == '\0') continue;  // ".", ".." and hidden files
    if (!mask.Matches(name)) continue;
    // Only an entry with the archive's inode number (or a link) can be the archive.
    const bool want_id = exclude && (entry->d_type != DT_REG || entry->d_ino == exclude->inode);
    FileId id{};
    if (!IsPlainEntry(dir.get(), entry, want_id, &id)) continue;
    // An identity was looked up only when want_id is set; otherwise id is still all zero.
    if (want_id && id == *exclude) continue;
    names.Add(name);
  }
  return names;
}

}  // namespace ordnerpack
