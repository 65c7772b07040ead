// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/content_read_ahead.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "platform/files/copy.h"
#include "platform/files/file_handle.h"
#include "platform/concurrency/thread_start.h"

namespace ordnerpack {
namespace {

// A slot keeps a buffer of up to this size for its next file; all of them
// together stay far below the bound of memory.
constexpr std::size_t kKeptBuffer = 16 * 1024 + 1;

// What makes a name of the folder stand for other bytes than those read.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// File systems (statfs f_type) whose files change only through this
// system's own file calls, which inotify reports. Any other, among them
// FUSE, NFS, CIFS, 9p, Ceph and the cluster file systems, may be changed by
// another host or a server process behind the watch's back.
constexpr std::uint32_t kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // F2FS
    0xCA451A4E,  // bcachefs
    0x2FC12FC1,  // ZFS
    0x3153464A,  // JFS
    0x52654973,  // ReiserFS
    0x3434,      // NILFS
    0x4D44,      // FAT
    0x2011BAB0,  // exFAT
    0x7366746E,  // NTFS (ntfs3)
    0x482B,      // HFS+
    0x794C7630,  // overlayfs
    0x73717368,  // SquashFS
    0xE0F5E1E2,  // EROFS
    0x9660,      // ISO 9660
    0x15013346,  // UDF
};

}  // namespace

ContentReadAhead::ContentReadAhead(const Directory& folder, std::size_t count, NameAt name_at,
                                   Limits limits)
    : folder_(folder),
      count_(count),
      name_at_(std::move(name_at)),
      limits_(limits),
      slots_(std::max<std::size_t>(limits.files, 1)) {
  // One file alone gains nothing from being read on another thread.
  const auto readers = count_ > 1 ? std::min<std::size_t>(limits_.readers, count_) : 0;
  // Without a watch nothing is read ahead: the packer reads each file at its
  // turn.
  if (readers == 0 || !OnLocalFileSystem() || !Watch()) return;
  // Those the system allows do the work; with none the packer reads every
  // file itself.
  TryStartThreads(readers_, readers, [this] { Run(); });
}

ContentReadAhead::~ContentReadAhead() {
  stop_.store(true);
  room_.Changed();
  for (auto& reader : readers_) reader.join();
}

bool ContentReadAhead::OnLocalFileSystem() {
  struct statfs fs {};
  struct stat st {};
  if (::fstatfs(folder_.fd(), &fs) != 0 || ::fstat(folder_.fd(), &st) != 0) return false;
  folder_device_ = st.st_dev;
  const auto type = static_cast<std::uint32_t>(fs.f_type);
  return std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), type) !=
         std::end(kLocalFileSystems);
}

bool ContentReadAhead::Watch() {
  watch_ = FileHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!watch_.valid()) return false;
  // The open folder itself, not its path, which may meanwhile name another.
  const std::string folder = "/proc/self/fd/" + std::to_string(folder_.fd());
  return ::inotify_add_watch(watch_.get(), folder.c_str(), kChanges) >= 0;
}

void ContentReadAhead::CollectChanges() {
  alignas(inotify_event) char events[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(watch_.get(), events, sizeof events);
    if (got <= 0) return;  // EAGAIN: nothing more
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if ((event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        all_changed_ = true;
      } else if (event->len > 0) {
        changed_.emplace(event->name);
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

bool ContentReadAhead::Unchanged(std::size_t index) {
  CollectChanges();
  return !all_changed_ && (changed_.empty() || changed_.count(std::string(name_at_(index))) == 0);
}

bool ContentReadAhead::WithinWindow(std::size_t index) const {
  return index < taken_.load() + slots_.size();
}

void ContentReadAhead::Run() {
  for (;;) {
    const std::size_t index = next_.fetch_add(1);
    if (index >= count_) return;
    room_.Wait([&] { return stop_.load() || WithinWindow(index); });
    if (stop_.load()) return;
    Slot& slot = slots_[index % slots_.size()];
    Read(index, slot);
    slot.ready.store(index + 1);
    read_.Changed();
  }
}

bool ContentReadAhead::Book(std::size_t index, std::size_t size) {
  // The file the packer waits for is always read, so the bound never stalls it.
  room_.Wait([&] {
    return stop_.load() || index == taken_.load() || booked_.load() + size <= limits_.bytes;
  });
  if (stop_.load()) return false;
  booked_.fetch_add(size);
  return true;
}

bool ContentReadAhead::MayReadAhead(int file, std::int64_t& size) const {
  struct statx st {};
  if (::statx(file, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_NLINK, &st) != 0) {
    return false;
  }
  // Another name may be changed where the folder's watch does not look; a
  // file mounted over its name, or on another file system, may be changed
  // through its other place.
  const bool mounted = (st.stx_attributes_mask & st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  if (!S_ISREG(st.stx_mode) || st.stx_nlink != 1 || mounted ||
      makedev(st.stx_dev_major, st.stx_dev_minor) != folder_device_) {
    return false;
  }
  size = static_cast<std::int64_t>(st.stx_size);
  return size <= limits_.largest;
}

void ContentReadAhead::Read(std::size_t index, Slot& slot) {
  slot.size.reset();
  slot.booked = 0;
  const std::string name(name_at_(index));
  // As the packer opens it, but never through a symbolic link (ELOOP): a
  // FIFO put in the file's place must not hang a reader, and a terminal must
  // not become its controlling terminal.
  const FileHandle file(::openat(folder_.fd(), name.c_str(),
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  std::int64_t size = 0;
  if (!file.valid() || !MayReadAhead(file.get(), size)) return;
  const auto bytes = static_cast<std::size_t>(size);
  if (!Book(index, bytes + 1)) return;
  slot.booked = bytes + 1;
  if (slot.capacity < bytes + 1) {
    slot.bytes.reset(new char[bytes + 1]);
    slot.capacity = bytes + 1;
  }
  int error = 0;
  const std::size_t got = copy::ReadFully(file.get(), slot.bytes.get(), bytes + 1, 0,
                                          std::max<std::size_t>(bytes, 1), error);
  if (error != 0 || got != bytes) return;
  slot.size = bytes;
}

std::optional<std::string_view> ContentReadAhead::Take(std::size_t index) {
  if (current_ != SIZE_MAX) {
    Slot& done = slots_[current_ % slots_.size()];
    if (done.capacity > kKeptBuffer) {
      done.bytes.reset();
      done.capacity = 0;
    }
    booked_.fetch_sub(done.booked);
    done.booked = 0;
    current_ = SIZE_MAX;
  }
  taken_.store(index);
  if (readers_.empty()) return std::nullopt;
  Slot& slot = slots_[index % slots_.size()];
  // Waking the readers after every file would cost more than their work:
  // they are woken when a quarter of the window is free, and whenever the
  // packer waits, so that the file it waits for is never held back.
  const bool ready = slot.ready.load() == index + 1;
  if (!ready || index % std::max<std::size_t>(slots_.size() / 4, 1) == 0) room_.Changed();
  if (!ready) read_.Wait([&] { return slot.ready.load() == index + 1; });
  current_ = index;
  if (!slot.size) return std::nullopt;
  // The file as it is now, at its turn: the bytes read ahead stand for it
  // only when the watch has reported no change of its name.
  if (!Unchanged(index)) return std::nullopt;
  return std::string_view(slot.bytes.get(), *slot.size);
}

}  // namespace ordnerpack
