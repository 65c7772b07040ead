// SPDX-License-Identifier: GPL-3.0-or-later
// Ways of writing many small files into one folder, to see what overlapping
// the creating, writing and closing of files on helper threads gains. Each
// mode writes COUNT files of SIZE bytes named datei000000.bin, … into FOLDER:
//   serial             create, write, close, one file after the other
//   close-helper       create and write here; HELPERS threads close
//   write-helper       create here; HELPERS threads write and close
//   parallel           HELPERS threads each create, write and close every
//                      HELPERS-th file (no order between files at all)
//   tmpfile            O_TMPFILE, write, linkat through /proc/self/fd, close
//   tmpfile-close-helper   the same, HELPERS threads close
//   tmpfile-commit-helper  O_TMPFILE and write here; one thread names the
//                      files in order and closes them
//   tmpfile-prepare    HELPERS threads make and fill the unnamed files; this
//                      thread names them in order, then closes them
// Compare them with hyperfine, e.g. (U=build/bin/unpack-overlap)
//   hyperfine --prepare "rm -rf out; mkdir out" "$U serial out" "$U write-helper out 10000 4096 2"
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Settings {
  int folder;
  int count;
  std::string data;
  int helpers;
};

std::string NameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "datei%06d.bin", i);
  return name;
}

int Create(const Settings& s, int i) {
  return ::openat(s.folder, NameOf(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  0666);
}

void Write(const Settings& s, int fd) {
  if (::write(fd, s.data.data(), s.data.size()) != static_cast<ssize_t>(s.data.size())) {
    std::perror("write");
    std::exit(1);
  }
}

int CreateUnnamed(const Settings& s) {
  return ::openat(s.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

void Name(const Settings& s, int fd, int i) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), s.folder, NameOf(i).c_str(), AT_SYMLINK_FOLLOW) != 0) {
    std::perror("linkat");
    std::exit(1);
  }
}

// Descriptors handed to helper threads, at most 64 waiting.
class Handover {
 public:
  Handover(int helpers, const std::function<void(int)>& work) {
    for (int h = 0; h < helpers; ++h) {
      threads_.emplace_back([this, work] {
        for (int fd; Take(fd);) work(fd);
      });
    }
  }
  ~Handover() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void Give(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [this] { return queue_.size() < 64; });
    queue_.push_back(fd);
    ready_.notify_one();
  }

 private:
  bool Take(int& fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
    if (queue_.empty()) return false;
    fd = queue_.front();
    queue_.pop_front();
    space_.notify_one();
    return true;
  }
  std::mutex mutex_;
  std::condition_variable ready_, space_;
  std::deque<int> queue_;
  bool done_ = false;
  std::vector<std::thread> threads_;
};

void Serial(const Settings& s) {
  for (int i = 0; i < s.count; ++i) {
    const int fd = Create(s, i);
    Write(s, fd);
    ::close(fd);
  }
}

void CloseHelper(const Settings& s) {
  Handover closers(s.helpers, [](int fd) { ::close(fd); });
  for (int i = 0; i < s.count; ++i) {
    const int fd = Create(s, i);
    Write(s, fd);
    closers.Give(fd);
  }
}

void WriteHelper(const Settings& s) {
  Handover writers(s.helpers, [&s](int fd) {
    Write(s, fd);
    ::close(fd);
  });
  for (int i = 0; i < s.count; ++i) writers.Give(Create(s, i));
}

void Parallel(const Settings& s) {
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(s.helpers));
  for (int h = 0; h < s.helpers; ++h) {
    workers.emplace_back([&s, h] {
      for (int i = h; i < s.count; i += s.helpers) {
        const int fd = Create(s, i);
        Write(s, fd);
        ::close(fd);
      }
    });
  }
  for (auto& t : workers) t.join();
}

void Tmpfile(const Settings& s) {
  for (int i = 0; i < s.count; ++i) {
    const int fd = CreateUnnamed(s);
    Write(s, fd);
    Name(s, fd, i);
    ::close(fd);
  }
}

void TmpfileCloseHelper(const Settings& s) {
  Handover closers(s.helpers, [](int fd) { ::close(fd); });
  for (int i = 0; i < s.count; ++i) {
    const int fd = CreateUnnamed(s);
    Write(s, fd);
    Name(s, fd, i);
    closers.Give(fd);
  }
}

void TmpfileCommitHelper(const Settings& s) {
  int named = 0;
  Handover committer(1, [&s, &named](int fd) {
    Name(s, fd, named++);
    ::close(fd);
  });
  for (int i = 0; i < s.count; ++i) {
    const int fd = CreateUnnamed(s);
    Write(s, fd);
    committer.Give(fd);
  }
}

void TmpfilePrepare(const Settings& s) {
  constexpr int kAhead = 64;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, int> prepared;  // file number → descriptor
  int next = 0;
  int named = 0;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(s.helpers));
  for (int h = 0; h < s.helpers; ++h) {
    workers.emplace_back([&] {
      for (;;) {
        int i;
        {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [&] { return next >= s.count || next < named + kAhead; });
          if (next >= s.count) return;
          i = next++;
        }
        const int fd = CreateUnnamed(s);
        Write(s, fd);
        std::lock_guard<std::mutex> lock(mutex);
        prepared[i] = fd;
        changed.notify_all();
      }
    });
  }
  for (int i = 0; i < s.count; ++i) {
    int fd;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return prepared.count(i) > 0; });
      fd = prepared[i];
      prepared.erase(i);
    }
    Name(s, fd, i);
    ::close(fd);
    std::lock_guard<std::mutex> lock(mutex);
    named = i + 1;
    changed.notify_all();
  }
  for (auto& t : workers) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "unpack-overlap MODE FOLDER [COUNT [SIZE [HELPERS]]]\n");
    return 2;
  }
  const std::map<std::string, void (*)(const Settings&)> modes = {
      {"serial", Serial},
      {"close-helper", CloseHelper},
      {"write-helper", WriteHelper},
      {"parallel", Parallel},
      {"tmpfile", Tmpfile},
      {"tmpfile-close-helper", TmpfileCloseHelper},
      {"tmpfile-commit-helper", TmpfileCommitHelper},
      {"tmpfile-prepare", TmpfilePrepare},
  };
  const auto mode = modes.find(argv[1]);
  const int folder = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (mode == modes.end() || folder < 0) {
    std::fprintf(stderr, "unknown mode or folder\n");
    return 2;
  }
  const Settings settings{folder, argc > 3 ? std::atoi(argv[3]) : 10000,
                          std::string(argc > 4 ? std::atoi(argv[4]) : 4096, 'x'),
                          argc > 5 ? std::atoi(argv[5]) : 1};
  mode->second(settings);
  ::close(folder);
  return 0;
}
