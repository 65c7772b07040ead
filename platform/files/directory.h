// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/files/file_handle.h"

namespace ordnerpack {

// An open folder. Files are created and renamed relative to it, so that a
// folder swapped for a link during a run cannot redirect a write. Where the
// system names files only by path (Windows), the folder is held open so that
// it cannot be renamed or removed meanwhile, and its full path is kept.
class Directory {
 public:
  static Directory Open(const std::string& path);
  // The working folder, for paths given whole or relative to it.
  static const Directory& Current();
  // The folder an unpack writes into (`folder`, with its trailing separator);
  // says so when it is missing or is no folder. `shown` is the folder as the
  // user gave it. Every link on the way obeys the kernel's rule for links in
  // shared folders: one that another user planted in a sticky folder
  // everybody may write to is not followed.
  static Directory OpenDestination(const std::string& folder, const std::string& shown);
  // Creates `folder` and its missing parents as mkdir -p does (a part that
  // exists must be a folder) and opens it; `shown` and links as above:
  // nothing is created behind a link that is not followed.
  static Directory CreateDestination(const std::string& folder, const std::string& shown);

  // Whether anything, even a dangling link, is at `name` in this folder.
  // False when that cannot be told either (no search permission, a name too
  // long): making a file of that name then says why, or finds it free.
  bool Holds(const std::string& name) const;

  // For the file services that create files in it.
  int fd() const { return handle_.get(); }
  // The full path, with its trailing separator, where files are named by
  // path; empty where they are named relative to the open folder.
  const std::string& path() const { return path_; }

 private:
  explicit Directory(FileHandle handle, std::string path = {})
      : handle_(std::move(handle)), path_(std::move(path)) {}
  FileHandle handle_;
  std::string path_;
};

}  // namespace ordnerpack
