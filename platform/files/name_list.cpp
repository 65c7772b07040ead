// SPDX-License-Identifier: GPL-3.0-or-later
// NameList of listing.h: the same on every system.
#include <algorithm>
#include <cstring>

#include "platform/files/listing.h"

namespace ordnerpack {
namespace {

// Packs names end to end into large blocks, each as a two-byte length followed by its bytes,
// without a terminator. Add appends to the last block and records where the entry lies, so
// indexing jumps straight to it, while the iterator walks the blocks by the stored lengths.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kLengthSize = 2;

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
  const std::uint64_t position = positions_[index];
  return NameAt(blocks_[position >> 32].bytes.get() + (position & 0xFFFFFFFFU));
}

NameList::Iterator& NameList::Iterator::operator++() {
  const std::size_t length = (**this).size();
  offset_ += kLengthSize + length;
  // An entry never straddles two blocks, so the used count, not the capacity, marks where to move
  // on; a tail too short for the next name stays empty.
  if (offset_ == list_->blocks_[block_].used) {
    ++block_;
    offset_ = 0;
  }
  return *this;
}

void NameList::Add(std::string_view name) {
  const std::size_t need = kLengthSize + name.size();
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need) {
    Block block;
    block.capacity = std::max(kBlockSize, need);
    block.bytes.reset(new char[block.capacity]);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  // Block number in the upper 32 bits, offset in the lower: offset 7 of block 1 is stored as (1 <<
  // 32) | 7.
  positions_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.used);
  const auto length = static_cast<std::uint16_t>(name.size());
  std::memcpy(block.bytes.get() + block.used, &length, kLengthSize);
  std::memcpy(block.bytes.get() + block.used + kLengthSize, name.data(), name.size());
  block.used += need;
  ++count_;
  name_bytes_ += name.size();
}

}  // namespace ordnerpack
