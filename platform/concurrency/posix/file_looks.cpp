// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/concurrency/file_looks.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

#include "platform/files/posix/copy.h"

namespace ordnerpack {
namespace {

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

// Files up to this size whose first byte is cached are taken as cached whole.
constexpr std::int64_t kProbedSize = 64LL * 1024;

// O_NONBLOCK and O_NOCTTY: a FIFO put in the file's place must not hang a
// reader, and a terminal must not become its controlling terminal.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The signals the watches' reports have raised in this process: one count
// for all watches, as a handler may only touch a lock-free atomic. A
// signal of another watch only makes a look read the reports once more.
std::atomic<unsigned> g_report_signals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the handler needs a lock-free count");

void OnReportSignal(int /*signal_number*/) {
  g_report_signals.fetch_add(1, std::memory_order_relaxed);
}

// Takes SIGIO for the watches, once: where its action is still the
// default (ending the process) or ignoring it, both of which nobody else
// relies on. A handler of somebody else's stays.
bool TakeReportSignal() {
  static const bool taken = [] {
    struct sigaction previous {};
    if (::sigaction(SIGIO, nullptr, &previous) != 0) return false;
    if ((previous.sa_flags & SA_SIGINFO) != 0 ||
        (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)) {
      return false;
    }
    struct sigaction action {};
    action.sa_handler = OnReportSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the thread's system calls go on
    return ::sigaction(SIGIO, &action, nullptr) == 0;
  }();
  return taken;
}

// Has the system signal the calling thread with each report on `watch`;
// false where it cannot: the signal is not ours, or this thread blocks it
// (it would never come).
bool SignalThisThreadOnReports(int watch) {
  if (!TakeReportSignal()) return false;
  sigset_t blocked;
  if (::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGIO) != 0) {
    return false;
  }
  const f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::syscall(SYS_gettid))};
  if (::fcntl(watch, F_SETOWN_EX, &owner) != 0) return false;
  const int flags = ::fcntl(watch, F_GETFL);
  return flags >= 0 && ::fcntl(watch, F_SETFL, flags | O_ASYNC) == 0;
}

}  // namespace

std::optional<std::int64_t> SizeAt(const Directory& folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder.fd(), name.c_str(), &st, 0) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

std::unique_ptr<FolderWatch> FolderWatch::Start(const Directory& folder) {
  struct statfs fs {};
  struct stat st {};
  if (::fstatfs(folder.fd(), &fs) != 0 || ::fstat(folder.fd(), &st) != 0) return nullptr;
  const auto type = static_cast<std::uint32_t>(fs.f_type);
  if (std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), type) ==
      std::end(kLocalFileSystems)) {
    return nullptr;
  }
  FileHandle watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!watch.valid()) return nullptr;
  // The open folder itself, not its path, which may meanwhile name another.
  const std::string path = "/proc/self/fd/" + std::to_string(folder.fd());
  if (::inotify_add_watch(watch.get(), path.c_str(), kChanges) < 0) return nullptr;
  std::unique_ptr<FolderWatch> started(
      new FolderWatch(std::move(watch), static_cast<std::uint64_t>(st.st_dev)));
  started->LookFromThisThread();
  return started;
}

bool FolderWatch::Available() { return true; }

void FolderWatch::LookFromThisThread() {
  // Before the first look: that look reads whatever came before.
  signals_seen_ = g_report_signals.load(std::memory_order_relaxed) - 1;
  signalled_ = SignalThisThreadOnReports(watch_.get());
}

bool FolderWatch::MayHaveNews() {
  if (!signalled_) return true;
  const unsigned signals = g_report_signals.load(std::memory_order_relaxed);
  if (signals == signals_seen_) return false;
  // Counted before reading: a report after the read raises a later signal.
  signals_seen_ = signals;
  return true;
}

void FolderWatch::CollectChanges() {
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

bool FolderWatch::Unchanged(const std::string& name) {
  if (MayHaveNews()) CollectChanges();
  return !all_changed_ && (changed_.empty() || changed_.count(name) == 0);
}

namespace {

constexpr unsigned kLookedAt = STATX_TYPE | STATX_SIZE | STATX_NLINK;

}  // namespace

void ComingFile::Take(const void* look) {
  const auto& st = *static_cast<const struct statx*>(look);
  regular_ = S_ISREG(st.stx_mode);
  mount_root_ = (st.stx_attributes_mask & st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  links_ = st.stx_nlink;
  device_ = makedev(st.stx_dev_major, st.stx_dev_minor);
  size_ = static_cast<std::int64_t>(st.stx_size);
}

ComingFile ComingFile::Open(const Directory& folder, std::string name) {
  ComingFile file(folder, std::move(name));
  file.file_ = FileHandle(::openat(folder.fd(), file.name_.c_str(), kOpenFlags | O_NOFOLLOW));
  if (!file.file_.valid() && errno == ELOOP) {
    // A symbolic link: its target may change anywhere, so it is only warmed.
    file.link_ = true;
    file.file_ = FileHandle(::openat(folder.fd(), file.name_.c_str(), kOpenFlags));
  }
  struct statx st {};
  if (file.file_.valid() && ::statx(file.file_.get(), "", AT_EMPTY_PATH, kLookedAt, &st) == 0) {
    file.Take(&st);
  }
  return file;
}

ComingFile ComingFile::Look(const Directory& folder, std::string name) {
  ComingFile file(folder, std::move(name));
  struct statx st {};
  if (::statx(folder.fd(), file.name_.c_str(), AT_SYMLINK_NOFOLLOW, kLookedAt, &st) != 0) {
    return file;
  }
  if (S_ISLNK(st.stx_mode)) {
    file.link_ = true;
    if (::statx(folder.fd(), file.name_.c_str(), 0, kLookedAt, &st) != 0) return file;
  }
  file.Take(&st);
  return file;
}

bool ComingFile::ChangesOnlyThroughItsName(std::uint64_t device) const {
  return regular_ && !link_ && links_ == 1 && !mount_root_ && device_ == device;
}

bool ComingFile::ReadWhole(char* into) {
  if (!file_.valid()) return false;
  const auto bytes = static_cast<std::size_t>(size_);
  int error = 0;
  const std::size_t got =
      copy::ReadFully(file_.get(), into, bytes + 1, 0, std::max<std::size_t>(bytes, 1), error);
  return error == 0 && got == bytes;
}

bool ComingFile::Hint(std::int64_t bytes) {
  if (!file_.valid()) file_ = FileHandle(::openat(folder_.fd(), name_.c_str(), kOpenFlags));
  if (!file_.valid() || bytes == 0) return true;
  char byte;
  iovec first{&byte, 1};
  if (::preadv2(file_.get(), &first, 1, 0, RWF_NOWAIT) == 1 && bytes <= kProbedSize) return true;
  ::posix_fadvise(file_.get(), 0, bytes, POSIX_FADV_WILLNEED);
  return false;
}

}  // namespace ordnerpack
