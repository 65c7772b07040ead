// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/posix/carry_rights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/files/file_handle.h"

namespace ordnerpack {
namespace {

constexpr const char* kAclAttribute = "system.posix_acl_access";

// Attributes that must not follow new content: file capabilities would be a
// gift like a set-user-ID bit, and integrity hashes belong to the old bytes.
bool CarriesOver(const std::string& name) {
  return name != "security.capability" && name != "security.ima" && name != "security.evm";
}

// What says that an attribute is not the process's to read or set (a
// namespace it lacks the privilege for, a label the system does not take),
// as opposed to a failing disk.
bool MayNotSet(int err) {
  return err == EPERM || err == EACCES || err == ENOTSUP || err == EOPNOTSUPP || err == EINVAL ||
         err == ERANGE || err == E2BIG;
}

// Where the extended attributes of the old file are read: through a
// descriptor opened for reading, the cheapest way; for a file the process may
// not read, through the /proc/self/fd entry of a descriptor that only names
// it.
class AttributeSource {
 public:
  AttributeSource(int dir, const std::string& name) {
    handle_ = FileHandle(
        ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (handle_.valid() || errno != EACCES) return;
    handle_ = FileHandle(::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (handle_.valid()) path_ = "/proc/self/fd/" + std::to_string(handle_.get());
  }
  bool valid() const { return handle_.valid(); }
  int fd() const { return handle_.get(); }
  ssize_t List(char* names, std::size_t size) const {
    return path_.empty() ? ::flistxattr(handle_.get(), names, size)
                         : ::listxattr(path_.c_str(), names, size);
  }
  ssize_t Get(const char* name, void* value, std::size_t size) const {
    return path_.empty() ? ::fgetxattr(handle_.get(), name, value, size)
                         : ::getxattr(path_.c_str(), name, value, size);
  }

 private:
  FileHandle handle_;
  std::string path_;
};

// Reads with a growing buffer: an attribute may change between the call
// that sizes it and the one that reads it.
template <typename Call>
int ReadGrowing(const Call& call, std::string& out) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return errno;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

int ReadAttributes(const AttributeSource& source, FileRights& rights) {
  std::string names;
  if (const int err = ReadGrowing(
          [&](char* buffer, std::size_t size) { return source.List(buffer, size); }, names)) {
    return err == ENOTSUP || err == EOPNOTSUPP ? 0 : err;
  }
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    if (name.empty() || !CarriesOver(name)) continue;
    std::string value;
    const int err = ReadGrowing(
        [&](char* buffer, std::size_t size) { return source.Get(name.c_str(), buffer, size); },
        value);
    if (err == ENODATA) continue;  // removed meanwhile
    if (err != 0) {
      if (name != kAclAttribute && MayNotSet(err)) continue;  // not ours to read
      return err;
    }
    if (name == kAclAttribute) rights.has_acl = true;
    rights.attributes.emplace_back(name, std::move(value));
  }
  return 0;
}

int SetAttributes(int fd, const FileRights& rights, bool acl) {
  for (const auto& [name, value] : rights.attributes) {
    if ((name == kAclAttribute) != acl) continue;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) continue;
    if (!acl && MayNotSet(errno)) continue;
    return errno;
  }
  return 0;
}

}  // namespace

int ReadRights(int dir, const std::string& name, const struct stat& st, FileRights& rights) {
  const AttributeSource source(dir, name);
  if (!source.valid()) return errno;
  // The file opened is the one to describe, even if the name changed hands.
  struct stat now {};
  if (::fstat(source.fd(), &now) != 0) return errno;
  if (now.st_ino != st.st_ino || now.st_dev != st.st_dev) return EAGAIN;
  rights.mode = now.st_mode & 0777;
  rights.uid = now.st_uid;
  rights.gid = now.st_gid;
  return ReadAttributes(source, rights);
}

int GiveRights(int fd, const FileRights& rights) {
  // The plain attributes while the new file is still writable to its owner;
  // the mode before the ACL, which refines it; owner and group last, as the
  // new owner may be someone else, after whom nothing can be changed.
  if (const int err = SetAttributes(fd, rights, false)) return err;
  if (::fchmod(fd, rights.mode) != 0) return errno;
  if (rights.has_acl) {
    if (const int err = SetAttributes(fd, rights, true)) return err;
  } else if (::fremovexattr(fd, kAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP &&
             errno != EOPNOTSUPP) {
    // An ACL the new file inherited from its folder would grant what the old
    // file did not.
    return errno;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if ((st.st_uid != rights.uid || st.st_gid != rights.gid) &&
      ::fchown(fd, rights.uid, rights.gid) != 0) {
    return errno;
  }
  return 0;
}

unsigned NewFileMode() {
  static const unsigned mode = [] {
    // /proc tells the umask without changing it; otherwise it is set and
    // put back once, early, before files are created.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      unsigned mask = 0;
      if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return 0666U & ~mask;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666U & ~static_cast<unsigned>(mask);
  }();
  return mode;
}

}  // namespace ordnerpack
