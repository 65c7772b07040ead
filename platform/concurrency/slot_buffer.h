// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace ordnerpack {

// The bytes of one file in a slot of a window. A slot keeps a buffer of up
// to kKept bytes for its next file, so that a run of small files allocates
// nothing after the first round, while all the slots of a window together
// keep little; a larger buffer goes when its file is done with.
class SlotBuffer {
 public:
  static constexpr std::size_t kKept = std::size_t{16} * 1024;

  // Room for `size` bytes, the earlier ones not kept.
  char* Reserve(std::size_t size) {
    if (capacity_ < size || bytes_ == nullptr) {
      capacity_ = std::max<std::size_t>(size, 1);
      bytes_.reset(new char[capacity_]);
    }
    return bytes_.get();
  }
  // The file is done with: a large buffer goes.
  void Release() {
    if (capacity_ <= kKept) return;
    bytes_.reset();
    capacity_ = 0;
  }
  const char* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
};

}  // namespace ordnerpack
