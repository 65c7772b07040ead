// SPDX-License-Identifier: GPL-3.0-or-later
// A keeping unpack whose name is taken while the entry is being written:
// what took the name stays, and the entry is counted and reported as kept,
// not as written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "archive/unpack.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack::testing {
namespace {

class KeptProgress : public RecordingProgress {
 public:
  void FileNamed(const std::string& name) override { named.push_back(name); }
  void FileKept(const std::string& name) override { kept.push_back(name); }
  void BytesDone(std::int64_t done, std::int64_t /*total*/) override { position = done; }
  std::vector<std::string> named, kept;
  std::int64_t position = 0;
};

using KeepCountTest = EngineTest;

TEST_F(KeepCountTest, ANameTakenWhileALargeEntryIsCopiedIsAKeptFile) {
  // Copied in blocks of 32 MiB, with a turn between them.
  const std::string big(33 << 20, 'n');
  struct Case {
    const char* title;
    std::function<void(const std::string& path)> take;
  };
  const Case cases[] = {
      {"a file", [](const std::string& path) { WriteFile(path, "kam dazwischen"); }},
      {"a folder", [](const std::string& path) { ::mkdir(path.c_str(), 0755); }},
      {"a dangling link", [](const std::string& path) { ::symlink("nirgendwo", path.c_str()); }},
  };
  const std::string before = Entry("vorher", "1");
  WriteFile(archive_, Int32(3) + before + Entry("spaet", big) + Entry("nachher", "3"));
  // Between the blocks of "spaet": far past its header and what is read
  // ahead of it, short of its end.
  const auto spaet_end = static_cast<std::int64_t>(4 + before.size() + 2 + 5 + 4 + big.size());
  const auto copying = [&](std::int64_t position) {
    return position > (16 << 20) && position < spaet_end;
  };
  int folders = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string dest = tmp_.MakeFolder("ziel" + std::to_string(++folders));
    const std::string path = dest + "/spaet";
    KeptProgress progress;
    progress.on_yield = [&] {
      struct stat st {};
      if (copying(progress.position) && ::lstat(path.c_str(), &st) != 0) c.take(path);
    };
    ExtractOptions keep;
    keep.existing = ExistingFiles::kKeep;
    const ExtractResult result = ExtractFilesFromArchiv(archive_, dest, keep, progress);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.kept, 1);
    EXPECT_EQ(progress.named, (Names{"vorher", "nachher"}));
    EXPECT_EQ(progress.kept, Names{"spaet"});
    EXPECT_EQ(progress.reports.size(), 3u);
    // What took the name is still there, and nothing hidden is left.
    EXPECT_EQ(FolderNames(dest), (Names{"nachher", "spaet", "vorher"}));
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_size, static_cast<off_t>(big.size()));
  }
}

}  // namespace
}  // namespace ordnerpack::testing
