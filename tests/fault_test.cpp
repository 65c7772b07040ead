// SPDX-License-Identifier: GPL-3.0-or-later
// Real faults during a run: a full disk, files that change under the packer,
// a destination that disappears or is swapped for a link. Each must end in a
// clear German error with nothing lost. The ways a pack fails are gathered in
// one table in the pack tests.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/file_size_limit.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ErrorOf;
using testing::FileSizeLimit;
using testing::FolderNames;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::WriteFile;

using FaultTest = testing::EngineTest;

const char kTooLarge[] = " kann nicht geschrieben werden: Die Datei wird zu groß.";
const char kNoSpace[] =
    " kann nicht geschrieben werden: Auf dem Datenträger ist kein Speicherplatz mehr frei.";

TEST_F(FaultTest, AFullDiskWhileUnpackingKeepsExistingFilesAndEarlierEntries) {
  WriteFile(dest_ + "/gross.bin", "alter Inhalt");
  WriteFile(archive_, ArchiveBytes({{"erst.txt", "fertig"},
                                    {"gross.bin", std::string(300000, 'n')},
                                    {"spaet.txt", "nie"}}));
  std::string error;
  {
    FileSizeLimit limit(100000);
    error = UnpackError();
  }
  EXPECT_EQ(error, "Die Datei »" + dest_ + "/gross.bin«" + kTooLarge);
  EXPECT_EQ(FolderNames(dest_), (Names{"erst.txt", "gross.bin"}));
  EXPECT_EQ(ReadFile(dest_ + "/erst.txt"), "fertig");
  EXPECT_EQ(ReadFile(dest_ + "/gross.bin"), "alter Inhalt");
}

TEST_F(FaultTest, ANewEntryThatDoesNotFitLeavesNoHalfFile) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "1"}, {"neu.bin", std::string(50000, 'n')}}));
  std::string error;
  {
    FileSizeLimit limit(20000);
    error = UnpackError();
  }
  EXPECT_EQ(error, "Die Datei »" + dest_ + "/neu.bin«" + kTooLarge);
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
        if (pack_error != "Die Archivdatei »" + archive + "«" + kNoSpace) return 10;
        if (ReadFile(archive) != "alt") return 11;
        if (FolderNames(disk) != Names{"archiv.dat", "ziel"}) return 12;
        // A complete archive of 1.2 MB on a 1 MiB disk cannot unpack whole either.
        SaveFilesToArchiv(source_, tmp_ / "voll.dat", "*.*", progress);
        const std::string unpack_error =
            ErrorOf([&] { ExtractFilesFromArchiv(tmp_ / "voll.dat", out, progress); });
        if (unpack_error != "Die Datei »" + out + "/b.bin«" + kNoSpace) return 13;
        if (ReadFile(out + "/b.bin") != "alter Inhalt") return 14;
        if (ReadFile(out + "/a.bin") != std::string(600000, 'a')) return 15;
        if (FolderNames(out) != Names{"a.bin", "b.bin"}) return 16;
        return 0;
      },
      &code);
  if (!ran)
    GTEST_SKIP()
        << "cannot run here: needs a mount namespace of its own (unshare or mount refused)";
  EXPECT_EQ(code, 0) << "step that failed: see the return codes in the test";
}

// The size is taken when a file's turn comes, so a file that changed after
// the listing is packed as it is then, and the archive stays consistent.
TEST_F(FaultTest, AFileThatChangesBeforeItsTurnIsPackedAsItIsThen) {
  const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
      {"grows a little", [](const std::string& f) { WriteFile(f, std::string(300, 'x')); }},
      {"grows beyond the buffered size",
       [](const std::string& f) { WriteFile(f, std::string(70000, 'x')); }},
      {"shrinks", [](const std::string& f) { ::truncate(f.c_str(), 10); }},
      {"becomes empty", [](const std::string& f) { ::truncate(f.c_str(), 0); }},
  };
  for (const auto& [title, change] : cases) {
    SCOPED_TRACE(title);
    std::filesystem::remove_all(source_);
    tmp_.MakeFolder("quelle");
    for (const char* name : {"1.bin", "2.bin"}) {
      WriteFile(source_ + "/" + name, std::string(200, 'z'));
    }
    const Names order = SourceOrder();
    // After the first file, the second changes before it is read.
    progress_.on_yield = [&, change = change, done = false]() mutable {
      if (!done) change(source_ + "/" + order[1]);
      done = true;
    };
    ASSERT_EQ(Pack(), 2);
    EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{order[0], std::string(200, 'z')},
                                                {order[1], ReadFile(source_ + "/" + order[1])}}));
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
  const std::string error = UnpackError();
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
  EXPECT_EQ(Unpack(), 3);
  EXPECT_TRUE(FolderNames(elsewhere).empty());
  EXPECT_EQ(FolderNames(tmp_ / "ziel.alt"), (Names{"a", "b", "c"}));
}

}  // namespace
}  // namespace ordnerpack
