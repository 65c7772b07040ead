// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel allows: only the system calls a pack or an unpack cannot do
// without, on THREADS threads, with no checks, no messages and no progress.
//   io-limit pack FOLDER ARCHIVE THREADS
//     lists FOLDER; THREADS threads open, read and close the files (at most
//     256 and 4 MiB ahead); this thread writes them in listing order into
//     ARCHIVE in 1 MiB writes, each behind its name and lengths.
//   io-limit unpack ARCHIVE FOLDER THREADS
//     reads ARCHIVE once, front to back, in 256 KiB reads; THREADS threads
//     write each entry into an unnamed file (O_TMPFILE); one thread names
//     them in archive order (linkat) and closes them. At most 64 files and
//     4 MiB are in flight.
// The engine does the same work plus everything it promises; its time beside
// this one is what those promises cost.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/concurrency/monitor.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

std::vector<std::string> ListFolder(const char* folder) {
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) Fail("opendir");
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_type == DT_REG) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

// Items numbered 0, 1, … made on worker threads and taken in order by one
// consumer, with at most `files` items and `bytes` bytes between them.
template <typename Item>
class OrderedWindow {
 public:
  OrderedWindow(std::size_t files, std::size_t bytes) : files_(files), bytes_(bytes) {}

  // A worker's next number, once it is within the window; false at `count`.
  bool Claim(std::size_t count, std::size_t& index) {
    index = monitor_.Change([this] { return next_++; });
    if (index >= count) return false;
    monitor_.Await([&] { return index < taken_ + files_; });
    return true;
  }
  void Book(std::size_t index, std::size_t size) {
    monitor_.AwaitThen([&] { return index == taken_ || booked_ + size <= bytes_; },
                       [&] { booked_ += size; });
  }
  void Put(std::size_t index, Item item) {
    ready_[index % files_] = std::move(item);
    monitor_.Change([&] { done_[index % files_] = index + 1; });
  }
  Item Take(std::size_t index, std::size_t size) {
    monitor_.Await([&] { return done_[index % files_] == index + 1; });
    Item item = std::move(ready_[index % files_]);
    monitor_.Change([&] {
      booked_ -= size;
      taken_ = index + 1;
    });
    return item;
  }

 private:
  const std::size_t files_;
  const std::size_t bytes_;
  ordnerpack::Monitor monitor_;
  std::size_t next_ = 0;    // guarded by monitor_
  std::size_t taken_ = 0;   // guarded by monitor_
  std::size_t booked_ = 0;  // guarded by monitor_
  std::vector<Item> ready_ = std::vector<Item>(files_);
  std::vector<std::size_t> done_ = std::vector<std::size_t>(files_);  // guarded by monitor_
};

struct Content {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

void PutInt(std::string& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

int Pack(const char* folder, const char* archive, int threads) {
  const std::vector<std::string> names = ListFolder(folder);
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int out = ::open(archive, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (dir < 0 || out < 0) Fail("open");
  OrderedWindow<Content> window(256, 4 << 20);
  std::vector<std::thread> readers;
  readers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    readers.emplace_back([&] {
      std::size_t i = 0;
      while (window.Claim(names.size(), i)) {
        const int fd = ::openat(dir, names[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) Fail("openat");
        Content content;
        constexpr std::size_t kRoom = 64 * 1024 + 1;
        window.Book(i, kRoom);
        content.bytes.reset(new char[kRoom]);
        const ssize_t got = ::read(fd, content.bytes.get(), kRoom);
        if (got < 0) Fail("read");
        content.size = static_cast<std::size_t>(got);
        ::close(fd);
        window.Put(i, std::move(content));
      }
    });
  }
  std::string pending;
  PutInt(pending, static_cast<std::uint32_t>(names.size()), 4);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Content content = window.Take(i, 64 * 1024 + 1);
    PutInt(pending, static_cast<std::uint32_t>(names[i].size()), 2);
    pending += names[i];
    PutInt(pending, static_cast<std::uint32_t>(content.size), 4);
    pending.append(content.bytes.get(), content.size);
    if (pending.size() >= (1 << 20) || i + 1 == names.size()) {
      if (::write(out, pending.data(), pending.size()) != static_cast<ssize_t>(pending.size()))
        Fail("write");
      pending.clear();
    }
  }
  for (auto& reader : readers) reader.join();
  ::close(out);
  ::close(dir);
  return 0;
}

// The archive read front to back through a 256 KiB buffer.
class ArchiveBytes {
 public:
  explicit ArchiveBytes(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) Fail("open");
  }
  ~ArchiveBytes() { ::close(fd_); }
  ArchiveBytes(const ArchiveBytes&) = delete;
  ArchiveBytes& operator=(const ArchiveBytes&) = delete;
  const char* Next(std::size_t n) {
    if (end_ - begin_ < n) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      while (end_ < n) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got <= 0) Fail("read");
        end_ += static_cast<std::size_t>(got);
      }
    }
    const char* at = buffer_.data() + begin_;
    begin_ += n;
    return at;
  }
  std::uint32_t Int(int width) {
    const auto* b = reinterpret_cast<const unsigned char*>(Next(static_cast<std::size_t>(width)));
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[i];
    return value;
  }

 private:
  int fd_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{512} * 1024);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

struct Entry {
  std::string name;
  Content content;
};

int Unpack(const char* archive, const char* folder, int threads) {
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) Fail("open");
  ArchiveBytes in(archive);
  const std::size_t count = in.Int(4);
  constexpr std::size_t kFiles = 64;
  // Entries read by this thread, at index % kFiles, until a writer takes them.
  std::vector<Entry> jobs(kFiles);
  ordnerpack::Monitor jobs_monitor;
  std::size_t read = 0;     // entries read so far; guarded by jobs_monitor
  std::size_t claimed = 0;  // guarded by jobs_monitor
  OrderedWindow<std::pair<int, std::string>> written(kFiles, SIZE_MAX);
  std::vector<std::thread> writers;
  writers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&] {
      for (;;) {
        const std::size_t i = jobs_monitor.Change([&] { return claimed++; });
        if (i >= count) return;
        jobs_monitor.Await([&] { return read > i; });
        Entry job = std::move(jobs[i % kFiles]);
        const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) Fail("O_TMPFILE");
        const Content& content = job.content;
        if (::write(fd, content.bytes.get(), content.size) != static_cast<ssize_t>(content.size))
          Fail("write");
        written.Put(i, {fd, std::move(job.name)});
      }
    });
  }
  std::thread namer([&] {
    static const bool empty_path = ::geteuid() == 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto [fd, name] = written.Take(i, 0);
      const std::string proc = "/proc/self/fd/" + std::to_string(fd);
      const int linked =
          empty_path ? ::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH)
                     : ::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0) Fail("linkat");
      ::close(fd);
    }
  });
  for (std::size_t i = 0; i < count; ++i) {
    Entry entry;
    const std::uint32_t name_length = in.Int(2);
    entry.name.assign(in.Next(name_length), name_length);
    entry.content.size = in.Int(4);
    entry.content.bytes.reset(new char[entry.content.size]);
    std::memcpy(entry.content.bytes.get(), in.Next(entry.content.size), entry.content.size);
    // At most kFiles entries between this thread and the namer.
    std::size_t slot = 0;
    written.Claim(count, slot);
    jobs[i % kFiles] = std::move(entry);
    jobs_monitor.Change([&] { read = i + 1; });
  }
  for (auto& writer : writers) writer.join();
  namer.join();
  ::close(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "io-limit pack FOLDER ARCHIVE THREADS | io-limit unpack ARCHIVE FOLDER THREADS\n");
    return 2;
  }
  const int threads = std::max(1, std::atoi(argv[4]));
  if (std::strcmp(argv[1], "pack") == 0) return Pack(argv[2], argv[3], threads);
  if (std::strcmp(argv[1], "unpack") == 0) return Unpack(argv[2], argv[3], threads);
  std::fprintf(stderr, "unknown direction %s\n", argv[1]);
  return 2;
}
