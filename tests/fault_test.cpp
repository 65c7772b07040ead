// SPDX-License-Identifier: GPL-3.0-or-later
// Real faults during a run: a full disk, files that change under the packer,
// a destination that disappears or is swapped for a link. Each must end in a
// clear German error with nothing lost.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "archive/pack.h"
#include "archive/reader.h"
#include "archive/unpack.h"
#include "platform/files/error.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::FolderNames;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::WriteFile;
using Names = std::vector<std::string>;

// Files may grow to `bytes` at most while this lives; writes beyond fail with
// EFBIG, as on a full disk (SIGXFSZ is ignored so that the write reports it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

std::string ErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

class FaultTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  RecordingProgress progress_;
};

TEST_F(FaultTest, AFullDiskWhilePackingKeepsTheOlderArchive) {
  WriteFile(archive_, "das ältere Archiv");
  WriteFile(source_ + "/klein.txt", "abc");
  WriteFile(source_ + "/gross.bin", std::string(300000, 'g'));  // the kernel copy path
  WriteFile(source_ + "/mittel.bin", std::string(40000, 'm'));  // the buffered path
  std::string error;
  {
    FileSizeLimit limit(100000);
    error = ErrorOf([&] { SaveFilesToArchiv(source_, archive_, "*.*", progress_); });
  }
  EXPECT_NE(error.find("Die Archivdatei »" + archive_ + "« kann nicht geschrieben werden"),
            std::string::npos)
      << error;
  EXPECT_EQ(ReadFile(archive_), "das ältere Archiv");
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
}

TEST_F(FaultTest, AFullDiskWhileUnpackingKeepsExistingFilesAndEarlierEntries) {
  WriteFile(dest_ + "/gross.bin", "alter Inhalt");
  WriteFile(archive_, ArchiveBytes({{"erst.txt", "fertig"},
                                    {"gross.bin", std::string(300000, 'n')},
                                    {"spaet.txt", "nie"}}));
  std::string error;
  {
    FileSizeLimit limit(100000);
    error = ErrorOf([&] { ExtractFilesFromArchiv(archive_, dest_, progress_); });
  }
  EXPECT_NE(error.find("»" + dest_ + "/gross.bin« kann nicht geschrieben werden"),
            std::string::npos)
      << error;
  EXPECT_EQ(FolderNames(dest_), (Names{"erst.txt", "gross.bin"}));
  EXPECT_EQ(ReadFile(dest_ + "/erst.txt"), "fertig");
  EXPECT_EQ(ReadFile(dest_ + "/gross.bin"), "alter Inhalt");
}

TEST_F(FaultTest, ANewEntryThatDoesNotFitLeavesNoHalfFile) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"neu.bin", std::string(50000, 'n')}}));
  std::string error;
  {
    FileSizeLimit limit(20000);
    error = ErrorOf([&] { ExtractFilesFromArchiv(archive_, dest_, progress_); });
  }
  EXPECT_NE(error.find("neu.bin"), std::string::npos) << error;
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt"}));
}

// Runs `body` in a child process with its own mount namespace, in which a
// 1 MiB tmpfs is mounted at `mount_point`. Returns false when the machine
// cannot give such a namespace.
bool RunOnSmallDisk(const std::string& mount_point, const std::function<int()>& body,
                    int* exit_code) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (::mount("ordnerpack-test", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0) _exit(77);
    _exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return false;
  *exit_code = WEXITSTATUS(status);
  return true;
}

TEST_F(FaultTest, ARealFullDiskFailsCleanly) {
  const std::string disk = tmp_.MakeFolder("disk");
  WriteFile(source_ + "/a.bin", std::string(600000, 'a'));
  WriteFile(source_ + "/b.bin", std::string(600000, 'b'));
  int code = -1;
  const bool ran = RunOnSmallDisk(
      disk,
      [&] {
        const std::string archive = disk + "/archiv.dat";
        const std::string out = disk + "/ziel";
        WriteFile(archive, "alt");
        ::mkdir(out.c_str(), 0755);
        WriteFile(out + "/b.bin", "alter Inhalt");
        RecordingProgress progress;
        const std::string pack_error =
            ErrorOf([&] { SaveFilesToArchiv(source_, archive, "*.*", progress); });
        if (pack_error.find("kein Speicherplatz") == std::string::npos) return 10;
        if (ReadFile(archive) != "alt") return 11;
        if (FolderNames(disk) != Names{"archiv.dat", "ziel"}) return 12;
        // A complete archive of 1.2 MB on a 1 MiB disk cannot unpack whole either.
        SaveFilesToArchiv(source_, tmp_ / "voll.dat", "*.*", progress);
        const std::string unpack_error =
            ErrorOf([&] { ExtractFilesFromArchiv(tmp_ / "voll.dat", out, progress); });
        if (unpack_error.find("kein Speicherplatz") == std::string::npos) return 13;
        if (ReadFile(out + "/b.bin") != "alter Inhalt") return 14;
        if (ReadFile(out + "/a.bin") != std::string(600000, 'a')) return 15;
        if (FolderNames(out) != Names{"a.bin", "b.bin"}) return 16;
        return 0;
      },
      &code);
  if (!ran) GTEST_SKIP() << "no mount namespace here (unshare or mount refused)";
  EXPECT_EQ(code, 0) << "step that failed: see the return codes in the test";
}

struct ChangingFileCase {
  const char* title;
  std::function<void(const std::string& file)> change;
  const char* error_text;  // nullptr: the archive holds the file as it is now
};

std::string Summary(const std::string& text) { return text.substr(0, 200); }

TEST_F(FaultTest, AFileThatChangesBeforeItsTurnFailsOrIsPackedAsItIsThen) {
  const ChangingFileCase cases[] = {
      {"vanishes", [](const std::string& f) { ::unlink(f.c_str()); }, "nicht gelesen werden"},
      {"becomes a folder",
       [](const std::string& f) {
         ::unlink(f.c_str());
         ::mkdir(f.c_str(), 0755);
       },
       "keine gewöhnliche Datei"},
      {"becomes unreadable",
       [](const std::string& f) {
         ::unlink(f.c_str());
         ::mkfifo(f.c_str(), 0644);
       },
       "keine gewöhnliche Datei"},
      // The size is taken when the file's turn comes: what is packed is consistent.
      {"grows", [](const std::string& f) { WriteFile(f, std::string(70000, 'x')); }, nullptr},
      {"shrinks", [](const std::string& f) { ::truncate(f.c_str(), 10); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(source_);
    tmp_.MakeFolder("quelle");
    WriteFile(archive_, "alt");
    for (const char* name : {"1.bin", "2.bin"})
      WriteFile(source_ + "/" + name, std::string(200, 'z'));
    // After the first file, both change: only the second is still to be read.
    bool changed = false;
    progress_.on_yield = [&] {
      if (changed) return;
      changed = true;
      for (const char* name : {"1.bin", "2.bin"}) c.change(source_ + "/" + name);
    };
    const std::string error =
        ErrorOf([&] { SaveFilesToArchiv(source_, archive_, "*.*", progress_); });
    if (c.error_text != nullptr) {
      EXPECT_NE(error.find(c.error_text), std::string::npos) << error;
      EXPECT_EQ(ReadFile(archive_), "alt");
    } else {
      EXPECT_EQ(error, "");
      const auto listed = ListArchiv(archive_);
      ASSERT_EQ(listed.size(), 2u);
      EXPECT_EQ(listed[0].size, 200);
      EXPECT_EQ(static_cast<std::size_t>(listed[1].size),
                ReadFile(source_ + "/" + listed[1].name).size());
    }
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
  }
}

TEST_F(FaultTest, AFileThatChangesWhileItIsCopiedFailsThePack) {
  const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
      {"shrinks", [](const std::string& f) { ::truncate(f.c_str(), 1000); }},
      {"grows", [](const std::string& f) { std::ofstream(f, std::ios::app) << "mehr"; }},
  };
  const std::string file = source_ + "/gross.bin";
  for (const auto& [title, change] : cases) {
    SCOPED_TRACE(title);
    WriteFile(file, std::string(40 << 20, 'g'));  // copied in two blocks, pumped in between
    WriteFile(archive_, "alt");
    bool changed = false;
    progress_.on_yield = [&, change = change] {
      if (changed) return;
      changed = true;
      change(file);
    };
    const std::string error =
        ErrorOf([&] { SaveFilesToArchiv(source_, archive_, "*.*", progress_); });
    EXPECT_NE(error.find("»" + file + "«"), std::string::npos) << Summary(error);
    EXPECT_EQ(Summary(ReadFile(archive_)), "alt");
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
  }
}

TEST_F(FaultTest, ADestinationRemovedDuringAnUnpackIsAClearFailure) {
  WriteFile(archive_, ArchiveBytes({{"a", "1"}, {"b", "2"}}));
  progress_.on_yield = [&] {
    // The first file may be put under its name while the folder goes.
    std::error_code ignored;
    while (std::filesystem::exists(dest_)) std::filesystem::remove_all(dest_, ignored);
  };
  const std::string error = ErrorOf([&] { ExtractFilesFromArchiv(archive_, dest_, progress_); });
  // Files are put under their names behind the writing, so the first file
  // that can no longer be created or named there is the one reported, with
  // the reason the system gives.
  const std::regex expected("Die Datei »" + dest_ +
                            "/[ab]« kann nicht (angelegt|geschrieben) werden: .+");
  EXPECT_TRUE(std::regex_match(error, expected)) << error;
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle"}));
}

TEST_F(FaultTest, ADestinationSwappedForALinkCannotRedirectWrites) {
  const std::string elsewhere = tmp_.MakeFolder("anderswo");
  WriteFile(archive_, ArchiveBytes({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  bool swapped = false;
  progress_.on_yield = [&] {
    if (swapped) return;
    swapped = true;
    std::filesystem::rename(dest_, tmp_ / "ziel.alt");
    std::filesystem::create_directory_symlink(elsewhere, dest_);
  };
  EXPECT_EQ(ExtractFilesFromArchiv(archive_, dest_, progress_), 3);
  EXPECT_TRUE(FolderNames(elsewhere).empty());
  EXPECT_EQ(FolderNames(tmp_ / "ziel.alt"), (Names{"a", "b", "c"}));
}

TEST_F(FaultTest, ACancelTakesEffectInsideALargeFile) {
  WriteFile(source_ + "/gross.bin", std::string(80 << 20, 'g'));  // more than two copy blocks
  progress_.on_yield = [&] { progress_.stop = true; };
  EXPECT_THROW(SaveFilesToArchiv(source_, archive_, "*.*", progress_), CancelledError);
  EXPECT_TRUE(progress_.reports.empty());  // stopped before the file was finished
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"quelle", "ziel"}));
}

}  // namespace
}  // namespace ordnerpack
