// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking with choices: existing files kept, entries chosen by name or
// mask, a destination created with its parents; and what each run reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <thread>

#include "archive/selection.h"
#include "archive/unpack.h"
#include "platform/files/directory.h"
#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/text/error.h"
#include "tests/support/engine_fixture.h"

// In the namespace of the shared test helpers, which it uses unqualified.
namespace ordnerpack::testing {
namespace {

// Also records the names the run reports.
class NamingProgress : public RecordingProgress {
 public:
  void FileNamed(const std::string& name) override { named.push_back(name); }
  void FileKept(const std::string& name) override { kept.push_back(name); }
  void BytesDone(std::int64_t done, std::int64_t total) override {
    last_bytes = done;
    last_total = total;
  }
  std::vector<std::string> named, kept;
  // No count of bytes is negative, so a comparison with a file's size fails if BytesDone was never
  // called.
  std::int64_t last_bytes = -2, last_total = -2;
};

class UnpackChoicesTest : public EngineTest {
 protected:
  // The records in naming_ add up over all calls within one test, so a test checks them before it
  // unpacks a second time.
  ExtractResult Extract(const ExtractOptions& options, const std::string& dest) {
    return ExtractFilesFromArchiv(archive_, dest, options, naming_);
  }
  ExtractResult Extract(const ExtractOptions& options) { return Extract(options, dest_); }
  NamingProgress naming_;
};

timespec MtimeOf(const std::string& path) {
  // lstat looks at a link itself, not at what it points to.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

TEST_F(UnpackChoicesTest, KeptFilesKeepTheirBytesAndTimesAndEveryOtherEntryIsWritten) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "neu a"}, {"b.txt", "neu b"}, {"c.txt", "neu c"}}));
  WriteFile(dest_ + "/b.txt", "meine Änderung");
  // A time far in the past, so that any rewriting of the file would show in its modification time.
  const utimbuf old{1000000000, 1000000000};
  ASSERT_EQ(::utime((dest_ + "/b.txt").c_str(), &old), 0);
  ::symlink("nirgendwo", (dest_ + "/c.txt").c_str());  // a dangling link is something, too
  ExtractOptions keep;
  keep.existing = ExistingFiles::kKeep;
  const ExtractResult result = Extract(keep);
  EXPECT_EQ(result.count, 3);
  // Of the three entries only a.txt finds its name free: b.txt meets a file and c.txt the dangling
  // link.
  EXPECT_EQ(result.written, 1);
  EXPECT_EQ(result.kept, 2);
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "neu a");
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "meine Änderung");
  EXPECT_EQ(MtimeOf(dest_ + "/b.txt").tv_sec, 1000000000);
  char target[32] = {};
  // Nine is the length of "nirgendwo": the link is still a link with its old target. Had the
  // unpacking written through it, that target would now exist.
  EXPECT_EQ(::readlink((dest_ + "/c.txt").c_str(), target, sizeof target - 1), 9);
  EXPECT_FALSE(Exists(dest_ + "/nirgendwo"));
  EXPECT_EQ(naming_.kept, (Names{"b.txt", "c.txt"}));
  EXPECT_EQ(naming_.named, (Names{"a.txt"}));
  // Every entry counts as gone through, in order.
  EXPECT_EQ(naming_.reports, (std::vector<ProgressReport>{{1, 3}, {2, 3}, {3, 3}}));

  // The default, as the window has it: replaced.
  const ExtractResult replaced = Extract(ExtractOptions{});
  EXPECT_EQ(replaced.written, 3);
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "neu b");
}

// Two entries of one name: the second finds the first, even while the
// first is still on its way to its name.
TEST_F(UnpackChoicesTest, KeepingFilesTheLaterOfTwoEntriesOfOneNameIsNamedAsKept) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "erst"}, {"b.txt", "b"}, {"a.txt", "dann"}}));
  ExtractOptions keep;
  keep.existing = ExistingFiles::kKeep;
  const ExtractResult result = Extract(keep);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(result.kept, 1);
  EXPECT_EQ(naming_.kept, Names{"a.txt"});
  // The first entry's bytes stay, so "dann" was not written over "erst".
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "erst");
}

TEST_F(UnpackChoicesTest, OnlyTheEntriesThatMatchAnOperandAreWritten) {
  WriteFile(archive_, ArchiveBytes({{"Brief.TXT", "1"},
                                    {"bild.png", "22"},
                                    {"notiz.txt", "333"},
                                    {"gross.bin", std::string(200000, 'g')},
                                    {"ende", "4444"}}));
  // Case does not count: "*.txt" takes Brief.TXT and notiz.txt, "ENDE" takes ende, and "b?ld.*"
  // takes bild.png. That makes four files; gross.bin matches nothing, and "fehlt.txt" is left as
  // the unmatched operand.
  EntrySelection selection({"*.txt", "ENDE", "fehlt.txt", "b?ld.*"});
  ExtractOptions some;
  some.selection = &selection;
  const ExtractResult result = Extract(some);
  EXPECT_EQ(result.written, 4);
  EXPECT_EQ(FolderNames(dest_), (Names{"Brief.TXT", "bild.png", "ende", "notiz.txt"}));
  EXPECT_EQ(ReadFile(dest_ + "/ende"), "4444");
  EXPECT_EQ(selection.Unmatched(), (Names{"fehlt.txt"}));
  EXPECT_EQ(naming_.named, (Names{"Brief.TXT", "bild.png", "notiz.txt", "ende"}));
  // Five reports for four files written: the entry passed over counts as gone through, too.
  EXPECT_EQ(naming_.reports.size(), 5u);
  // The bytes of the whole archive went by, and the total was the file's size.
  const auto size = static_cast<std::int64_t>(ReadFile(archive_).size());
  EXPECT_EQ(naming_.last_bytes, size);
  EXPECT_EQ(naming_.last_total, size);
}

TEST_F(UnpackChoicesTest, ASelectionThatFailsHalfWayKeepsTheFilesWrittenBeforeIt) {
  const std::string whole = ArchiveBytes({{"a", "1"}, {"b", "22"}, {"c", "333"}});
  // One byte is missing at the end, so "a" and "b" are whole and the damage lies in "c", the
  // second entry chosen.
  WriteFile(archive_, whole.substr(0, whole.size() - 1));
  EntrySelection selection({"a", "c"});
  ExtractOptions some;
  some.selection = &selection;
  EXPECT_NE(ErrorOf([&] { Extract(some); }).find("ist beschädigt"), std::string::npos);
  EXPECT_EQ(FolderNames(dest_), Names{"a"});
  EXPECT_EQ(naming_.named, Names{"a"});
}

TEST_F(UnpackChoicesTest, ASelectionWorksOnAStreamInOnePass) {
  // The large entry in front has to be read past to reach "c", as it cannot be skipped by seeking.
  WriteFile(archive_, ArchiveBytes({{"a", "1"}, {"b", std::string(300000, 'b')}, {"c", "3"}}));
  EntrySelection selection({"c"});
  ExtractOptions some;
  some.selection = &selection;
  // A pipe cannot be read twice nor sought in.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string bytes = ReadFile(archive_);
  // The archive is larger than a pipe holds by default, so writing it all before reading would
  // block. A thread feeds the pipe while the test unpacks, and closes its end so that the reader
  // sees the end of the input.
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::write(ends[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  // The test's own standard input is set aside, replaced by the pipe while `in` is made, and put
  // back before the unpacking starts. The test thus relies on `in` still reading from the pipe
  // after descriptor 0 has changed.
  const int saved = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  InputFile in = InputFile::StandardInput("(Standardeingabe)", "Die Archivdatei");
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  const ExtractResult result = ExtractFilesFromInput(in, "(Standardeingabe)", dest_, some, naming_);
  // The thread uses `bytes` and `ends` by reference, so it must be finished before they go out of
  // scope.
  writer.join();
  EXPECT_EQ(result.written, 1);
  EXPECT_EQ(FolderNames(dest_), Names{"c"});
  EXPECT_TRUE(selection.Unmatched().empty());
  // A pipe has no size to ask for, unlike the archive file, whose size was the total.
  EXPECT_EQ(naming_.last_total, Progress::kUnknownTotal);
}

TEST_F(UnpackChoicesTest, AMissingDestinationIsCreatedWithItsParentsOnlyWhenAsked) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  // Three levels are missing here, so creating only the last folder would not be enough.
  const std::string deep = tmp_ / "neu/tiefer/ziel";
  EXPECT_EQ(ErrorOf([&] { Extract(ExtractOptions{}, deep); }),
            "Der Zielordner »" + deep + "« existiert nicht.");
  // Not even the topmost parent may be left behind by the refused run.
  EXPECT_FALSE(Exists(tmp_ / "neu"));
  ExtractOptions parents;
  parents.create_destination = true;
  EXPECT_EQ(Extract(parents, deep).written, 1);
  EXPECT_EQ(ReadFile(deep + "/a.txt"), "abc");
  EXPECT_EQ(Extract(parents, deep + "/").written, 1);  // one that exists is fine
  // A file in the way is no folder.
  WriteFile(tmp_ / "datei", "x");
  EXPECT_EQ(ErrorOf([&] { Extract(parents, tmp_ / "datei/unter"); }),
            "Der Zielordner »" + tmp_ / "datei/unter" +
                "« kann nicht angelegt werden: Ist kein Verzeichnis.");
}

TEST_F(UnpackChoicesTest, AFileThatTakesTheNameWhileAKeepingUnpackWritesStays) {
  const Directory folder = Directory::Open(dest_);
  {
    OutputFile out(folder, "a.txt", dest_ + "/a.txt", OutputFile::IfTaken::kLeave);
    out.Write("neu", 3);
    // The order matters: the name is free when `out` is opened and taken before Commit, so a check
    // made only at the opening would miss this file.
    WriteFile(dest_ + "/a.txt", "kam dazwischen");
    out.Commit();
    EXPECT_TRUE(out.left_taken_name());
  }
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "kam dazwischen");
  // The counterpart: with the name still free at Commit, the same mode puts the file in place and
  // reports nothing left.
  OutputFile fresh(folder, "b.txt", dest_ + "/b.txt", OutputFile::IfTaken::kLeave);
  fresh.Write("neu", 3);
  fresh.Commit();
  EXPECT_FALSE(fresh.left_taken_name());
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "neu");
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt"}));  // nothing hidden left
}

TEST_F(UnpackChoicesTest, AnOperandThatNamesAFolderIsRefused) {
  // The refusal comes from building the selection, before any archive is opened.
  EXPECT_EQ(ErrorOf([] { EntrySelection({"a/b"}); }),
            "Die Datei-Maske »a/b« ist ungültig: Sie darf kein Verzeichnis enthalten (\"/\" oder "
            "\"\\\").");
}

}  // namespace
}  // namespace ordnerpack::testing
