// SPDX-License-Identifier: GPL-3.0-or-later
// The plain files of one folder, in the order the folder yields them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_handle.h"
#include "platform/text/mask.h"

namespace ordnerpack {

// Names kept back to back in large blocks, each behind its 16-bit length, so
// that a listing of many long names costs little more than their bytes; the
// position of each is kept in fixed-size chunks (8 bytes a name) for reading
// a name by its number.
class NameList {
 public:
  class Iterator {
   public:
    std::string_view operator*() const;
    Iterator& operator++();
    bool operator!=(const Iterator& other) const {
      return block_ != other.block_ || offset_ != other.offset_;
    }

   private:
    friend class NameList;
    Iterator(const NameList* list, std::size_t block, std::size_t offset)
        : list_(list), block_(block), offset_(offset) {}
    const NameList* list_;
    std::size_t block_;
    std::size_t offset_;
  };

  void Add(std::string_view name);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint64_t name_bytes() const { return name_bytes_; }
  std::string_view operator[](std::size_t index) const;
  Iterator begin() const { return Iterator(this, 0, 0); }
  Iterator end() const { return Iterator(this, blocks_.size(), 0); }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };
  std::vector<Block> blocks_;
  std::deque<std::uint64_t> positions_;  // block << 32 | offset
  std::size_t count_ = 0;
  std::uint64_t name_bytes_ = 0;
};

// A listing of this many names is a long one.
constexpr std::size_t kManyNames = 1024;

// Plain files only: regular files and links to regular files; no hidden
// (dot) names, no folders, devices, FIFOs or sockets. A file whose identity
// equals `exclude` is left out. `on_many`, where given, is called once the
// listing has kManyNames names, so that the caller can start beside the rest
// of a long listing what such a folder needs.
NameList ListPlainFiles(const std::string& folder, const FileMask& mask,
                        const std::optional<FileId>& exclude,
                        const std::function<void()>& on_many = nullptr);

}  // namespace ordnerpack
