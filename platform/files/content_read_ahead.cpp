// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/content_read_ahead.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/files/copy.h"
#include "platform/files/file_handle.h"
#include "platform/files/signals_blocked.h"

namespace ordnerpack {
namespace {

// A slot keeps a buffer of up to this size for its next file; all of them
// together stay far below the bound of memory.
constexpr std::size_t kKeptBuffer = 16 * 1024 + 1;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

bool ContentReadAhead::Seen::operator==(const Seen& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         mtime_ns == other.mtime_ns && ctime_ns == other.ctime_ns;
}

ContentReadAhead::ContentReadAhead(const Directory& folder, std::size_t count, NameAt name_at,
                                   Limits limits)
    : folder_(folder),
      count_(count),
      name_at_(std::move(name_at)),
      limits_(limits),
      slots_(std::max<std::size_t>(limits.files, 1)) {
  Watch();
  // One file alone gains nothing from being read on another thread.
  const auto readers = count_ > 1 ? std::min<std::size_t>(limits_.readers, count_) : 0;
  try {
    WithSignalsBlocked([&] {
      for (std::size_t r = 0; r < readers; ++r) readers_.emplace_back([this] { Run(); });
    });
  } catch (const std::system_error&) {
    // The system refused a thread: those already running do the work, and
    // with none the packer reads every file itself.
  }
}

ContentReadAhead::~ContentReadAhead() {
  stop_.store(true);
  room_.Changed();
  for (auto& reader : readers_) reader.join();
}

void ContentReadAhead::Watch() {
  watch_ = FileHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!watch_.valid()) return;
  // The open folder itself, not its path, which may meanwhile name another.
  const std::string folder = "/proc/self/fd/" + std::to_string(folder_.fd());
  constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE |
                                     IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                     IN_MOVE_SELF;
  if (::inotify_add_watch(watch_.get(), folder.c_str(), kChanges) < 0) watch_ = FileHandle();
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

bool ContentReadAhead::Unchanged(std::size_t index, const Slot& slot) {
  const std::string_view name = name_at_(index);
  if (watch_.valid()) {
    CollectChanges();
    return !all_changed_ && (changed_.empty() || changed_.count(std::string(name)) == 0);
  }
  struct stat st {};
  if (::fstatat(folder_.fd(), std::string(name).c_str(), &st, 0) != 0) return false;
  return Seen{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)} ==
         *slot.seen;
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

void ContentReadAhead::Read(std::size_t index, Slot& slot) {
  slot.seen.reset();
  slot.booked = 0;
  const std::string name(name_at_(index));
  // As the packer opens it: a FIFO put in the file's place must not hang a
  // reader, and a terminal must not become its controlling terminal.
  const FileHandle file(
      ::openat(folder_.fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > limits_.largest) {
    return;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  if (!Book(index, size + 1)) return;
  slot.booked = size + 1;
  if (slot.capacity < size + 1) {
    slot.bytes.reset(new char[size + 1]);
    slot.capacity = size + 1;
  }
  int error = 0;
  const std::size_t got = copy::ReadFully(file.get(), slot.bytes.get(), size + 1, 0,
                                          std::max<std::size_t>(size, 1), error);
  if (error != 0 || got != size) return;
  slot.seen =
      Seen{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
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
  if (!slot.seen) return std::nullopt;
  // The file as it is now, at its turn: the bytes read ahead stand for it
  // only when it is the same file, unchanged.
  if (!Unchanged(index, slot)) return std::nullopt;
  return std::string_view(slot.bytes.get(), static_cast<std::size_t>(slot.seen->size));
}

}  // namespace ordnerpack
