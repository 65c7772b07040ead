// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "platform/files/directory.h"
#include "platform/files/output_file.h"
#include "platform/text/error.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/file_size_limit.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Entry;
using testing::ErrorOf;
using testing::FileSizeLimit;
using testing::FolderNames;
using testing::Int32;
using testing::ProgressReport;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::WriteFile;

using PackTest = testing::EngineTest;

// The whole format in one entry: a little-endian 4-byte file count, a 2-byte name length, the name
// without terminator, a 4-byte content length, then the content. Here that is 4 + 2 + 5 + 4 + 3 =
// 18 bytes.
TEST_F(PackTest, AOneFileFolderPacksIntoTheseEighteenBytes) {
  WriteFile(source_ + "/a.txt", "abc");
  EXPECT_EQ(Pack(), 1);
  // The length has to be given because the literal holds zero bytes; without it the string would
  // end after the first byte. The literal is split before "a.txt" and "abc" because their leading
  // "a" is a hex digit and would join the escape in front of it.
  const std::string expected(
      "\x01\x00\x00\x00\x05\x00"
      "a.txt"
      "\x03\x00\x00\x00"
      "abc",
      18);
  EXPECT_EQ(ReadFile(archive_), expected);
  EXPECT_EQ(progress_.reports, (std::vector<ProgressReport>{{1, 1}}));
  EXPECT_GE(progress_.yields, 1);
}

// The archive's room is reserved ahead of its writes, and what is left of
// the reservation goes back before the commit: a new archive and one that
// replaces another take no disk room past their end.
TEST_F(PackTest, AnArchiveTakesNoDiskRoomPastItsEnd) {
  for (int f = 0; f < 3; ++f) {
    WriteFile(source_ + "/teil" + std::to_string(f),
              std::string(1 << 20, static_cast<char>('a' + f)));
  }
  WriteFile(source_ + "/klein.txt", "klein");
  // The first run finds no archive, the second finds the one the first has written, so both ways
  // of committing are measured.
  for (const char* run : {"new", "replacing"}) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Pack(), 4);
    struct stat st {};
    // st_blocks counts units of 512 bytes whatever the file system's block size. The archive has
    // 3145785 bytes, so its data alone needs 6145 units.
    ASSERT_EQ(::stat(archive_.c_str(), &st), 0);
    EXPECT_EQ(ReadFile(archive_), ArchiveOfSource());
    // The data's blocks, and a few for the file system's own bookkeeping.
    EXPECT_LE(static_cast<std::int64_t>(st.st_blocks) * 512, st.st_size + std::int64_t{64} * 1024);
  }
}

TEST_F(PackTest, EmptyFolderAndNoMatchGiveTheFourByteArchive) {
  EXPECT_EQ(Pack(), 0);
  EXPECT_EQ(ReadFile(archive_), std::string(4, '\0'));
  WriteFile(source_ + "/a.txt", "abc");
  // A mask that matches nothing is no error: the archive is still written, with a count of zero
  // and no entries.
  EXPECT_EQ(Pack("*.doc"), 0);
  EXPECT_EQ(ReadFile(archive_), std::string(4, '\0'));
  EXPECT_TRUE(progress_.reports.empty());
}

TEST_F(PackTest, EntriesFollowTheFolderOrderWithOneReportPerFile) {
  for (int i = 0; i < 40; ++i) {
    // Sizes run from 0 to 39 and names differ, so two swapped entries would change the archive's
    // bytes.
    WriteFile(source_ + "/datei" + std::to_string(i) + ".bin", std::string(i, 'x'));
  }
  ASSERT_EQ(Pack(), 40);
  EXPECT_EQ(ReadFile(archive_), ArchiveOfSource());
  ASSERT_EQ(progress_.reports.size(), 40u);
  // The total is already 40 in the first report, so the listing has to be complete before the
  // first file is reported.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(progress_.reports[i], (ProgressReport{i + 1, 40}));
}

TEST_F(PackTest, ContentIsStoredUnalteredWhateverItsSize) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(42);
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  std::string large(5 << 20, '\0');  // above the buffered limit: the large-file copy path
  for (auto& c : large) c = static_cast<char>(random());
  WriteFile(source_ + "/leer.txt", "");
  // Line ends in several forms and 0x1A are what a text-mode read or write would translate or stop
  // at.
  WriteFile(source_ + "/bytes.bin", all_bytes + "\r\n\n\r\x1A");
  WriteFile(source_ + "/gross.bin", large);
  ASSERT_EQ(Pack(), 3);
  EXPECT_EQ(ReadFile(archive_), ArchiveOfSource());
}

TEST_F(PackTest, TrailingSeparatorMakesNoDifference) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.txt", "defg");
  Pack();
  // Read before the second pack, which writes to the same path.
  const std::string without = ReadFile(archive_);
  ASSERT_EQ(SaveFilesToArchiv(source_ + "/", archive_, "*.*", progress_), 2);
  EXPECT_EQ(ReadFile(archive_), without);
}

TEST_F(PackTest, OnlyPlainVisibleFilesAreListed) {
  WriteFile(source_ + "/plain.txt", "p");
  // The target lies outside source_, so its bytes can reach the archive only through link.txt, and
  // are stored under the link's name.
  WriteFile(tmp_ / "target.txt", "linked bytes");
  WriteFile(source_ + "/.hidden.txt", "h");
  tmp_.MakeFolder("quelle/folder.txt");
  ASSERT_EQ(::symlink((tmp_ / "target.txt").c_str(), (source_ + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink((tmp_ / "missing").c_str(), (source_ + "/dangling.txt").c_str()), 0);
  ASSERT_EQ(::symlink(tmp_.path().c_str(), (source_ + "/dirlink.txt").c_str()), 0);
  // Opening a FIFO for reading waits for a writer, and none comes here: a packer that opened it
  // that way would hang.
  ASSERT_EQ(::mkfifo((source_ + "/fifo.txt").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = source_ + "/sock.txt";
  // Strictly less, to leave room for the terminating zero. copy() writes none; it comes from addr
  // having been zeroed.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  ASSERT_EQ(Pack(), 2);
  ::close(sock);
  // The order in which a folder lists its files isn't fixed, so the expected entries are picked
  // out of the actual order. Only the plain file and the link to a regular file count; the dot
  // file, the folder, the dangling link, the link to a folder, the FIFO and the socket do not.
  std::string expected = Int32(2);
  for (const auto& name : SourceOrder()) {
    if (name == "plain.txt") expected += Entry(name, "p");
    if (name == "link.txt") expected += Entry(name, "linked bytes");
  }
  EXPECT_EQ(ReadFile(archive_), expected);
}

TEST_F(PackTest, NamesAreStoredInWindows1252) {
  WriteFile(source_ + "/Größe € – Bücher.txt", "x");
  ASSERT_EQ(Pack(), 1);
  // Each character takes one byte: 20 for this name, where UTF-8 needs 27. The literal is broken
  // after \xDF and \xFC because the "e" and "c" that follow are hex digits.
  EXPECT_EQ(ReadFile(archive_), Int32(1) + Entry("Gr\xF6\xDF"
                                                 "e \x80 \x96 B\xFC"
                                                 "cher.txt",
                                                 "x"));
}

TEST_F(PackTest, AnOlderArchiveIsReplacedWhole) {
  // Far longer than the 18 bytes of the new archive, so writing over it in place without cutting
  // it would leave a tail of "O".
  WriteFile(archive_, std::string(10000, 'O'));
  ::chmod(archive_.c_str(), 0600);
  WriteFile(source_ + "/a.txt", "abc");
  ASSERT_EQ(Pack(), 1);
  EXPECT_EQ(ReadFile(archive_), Int32(1) + Entry("a.txt", "abc"));
  // The replacement keeps the old archive's permissions: a private one stays private.
  struct stat st {};
  ASSERT_EQ(::stat(archive_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PackTest, ANewArchiveGetsTheUsualPermissions) {
  WriteFile(source_ + "/a.txt", "abc");
  ASSERT_EQ(Pack(), 1);
  struct stat st {};
  ASSERT_EQ(::stat(archive_.c_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a umask
  // of 022 the archive must get 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(PackTest, TheArchiveIsNeverPackedIntoItself) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string inside = source_ + "/archiv.dat";
  // The name matches the mask and the file is there before the listing, so the packer has to
  // recognise its own target; otherwise the count would be 2.
  WriteFile(inside, "old archive bytes");
  ASSERT_EQ(SaveFilesToArchiv(source_, inside, "*.*", progress_), 1);
  EXPECT_EQ(ReadFile(inside), Int32(1) + Entry("a.txt", "abc"));
  // Packing again, when the archive now exists in the folder, still leaves it out.
  ASSERT_EQ(SaveFilesToArchiv(source_, inside, "*.*", progress_), 1);
  EXPECT_EQ(ReadFile(inside), Int32(1) + Entry("a.txt", "abc"));
}

// Each way a pack can fail. The older archive stays as it was, no temporary
// file is left beside it, and the message says what failed.
struct PackFailure {
  // Goes into the trace, to tell which case of the table failed.
  const char* title;
  // Prepares source_ (and progress_) and returns the message the pack must fail with.
  std::function<std::string()> arrange;
  // Also pins down when the failure is noticed: 0 means before the first file is finished.
  std::size_t files_done;  // progress reports before the failure
  // This and the limit have defaults, so a case names them only where it departs from an ordinary
  // pack.
  std::string mask = "*.*";
  std::optional<rlim_t> file_size_limit = std::nullopt;
};

TEST_F(PackTest, APackThatFailsKeepsTheOlderArchiveAndLeavesNoTemporaryFile) {
  // Leaves the sentence open; each case appends its own reason.
  const auto reading = [this](const std::string& name) {
    return "Die Datei »" + source_ + "/" + name + "« kann nicht gelesen werden";
  };
  const auto changed = [this](const std::string& name) {
    return "Die Datei »" + source_ + "/" + name +
           "« hat sich während des Packens verändert; das Archiv wurde nicht geschrieben.";
  };
  // Two files; after the first, `change` is done to the second.
  const auto second_changes = [this](const std::function<void(const std::string&)>& change) {
    // Both files are alike, so it doesn't matter which one the folder lists second.
    WriteFile(source_ + "/1.bin", std::string(200, 'z'));
    WriteFile(source_ + "/2.bin", std::string(200, 'z'));
    std::string second = SourceOrder()[1];
    // Acts on the first yield only, when the first file is done and the second is listed but not
    // yet read. `done` lives in the stored lambda and so lasts from one yield to the next.
    // `second` and `change` are captured by value because the pack runs after this helper has
    // returned.
    progress_.on_yield = [this, second, change, done = false]() mutable {
      if (!done) change(source_ + "/" + second);
      done = true;
    };
    return second;
  };
  // One file copied in blocks; after the first block, `change` is done to it.
  const auto large_changes = [this](const std::function<void(const std::string&)>& change) {
    // With two blocks there is a yield between them, while the file is still being copied.
    WriteFile(source_ + "/gross.bin", std::string(40 << 20, 'g'));  // two blocks
    progress_.on_yield = [this, change, done = false]() mutable {
      if (!done) change(source_ + "/gross.bin");
      done = true;
    };
  };
  const PackFailure cases[] = {
      {"a name Windows-1252 cannot hold",
       [this] {
         // A name that can be stored stands beside the bad one. No report is expected for it,
         // whichever of the two the folder lists first.
         WriteFile(source_ + "/ok.txt", "x");
         WriteFile(source_ + "/\xCE\xB1\xCE\xB2.txt", "griechisch");
         return "Der Name der Datei »" + source_ +
                "/αβ.txt« lässt sich nicht im Zeichensatz Windows-1252 speichern.";
       },
       0},
      {"a read-only archive",
       [this] {
         // Replacing a file by renaming needs write permission on the folder only, so the system
         // alone would not refuse this; the packer has to look at the old archive's mode.
         WriteFile(source_ + "/a.txt", "abc");
         ::chmod(archive_.c_str(), 0444);
         return "Die Archivdatei »" + archive_ +
                "« ist schreibgeschützt und kann nicht ersetzt werden.";
       },
       0},
      {"a mask that names a folder",
       [this] {
         WriteFile(source_ + "/a.txt", "abc");
         return std::string(
             "Die Datei-Maske »../*.*« ist ungültig: Sie darf kein Verzeichnis "
             "enthalten (\"/\" oder \"\\\").");
       },
       0, "../*.*"},
      {"a listed file vanishes before its turn",
       [&] {
         const auto name = second_changes([](const std::string& f) { ::unlink(f.c_str()); });
         return reading(name) + ": Datei oder Verzeichnis nicht gefunden.";
       },
       1},
      {"a listed file becomes a folder",
       [&] {
         const auto name = second_changes([](const std::string& f) {
           ::unlink(f.c_str());
           ::mkdir(f.c_str(), 0755);
         });
         // The path can still be opened, as a folder, so it takes a check of the file's type to
         // give this message.
         return reading(name) + ": Sie ist keine gewöhnliche Datei.";
       },
       1},
      {"a listed file becomes a FIFO",
       [&] {
         const auto name = second_changes([](const std::string& f) {
           ::unlink(f.c_str());
           ::mkfifo(f.c_str(), 0644);
         });
         // No writer ever opens this FIFO, so the packer must find out its type without waiting
         // for one.
         return reading(name) + ": Sie ist keine gewöhnliche Datei.";
       },
       1},
      // A file the kernel writes as it is read: its size says 0 bytes, its
      // read gives more, exactly as a small file that grows between the
      // packer's fstat and its read.
      {"a small file grows between its size and its read",
       [&] {
         ::symlink("/proc/version", (source_ + "/wachsend.txt").c_str());
         return changed("wachsend.txt");
       },
       0},
      {"a large file shrinks while it is copied",
       [&] {
         large_changes([](const std::string& f) { ::truncate(f.c_str(), 1000); });
         return reading("gross.bin") + ": Die Datei ist kürzer als erwartet.";
       },
       0},
      {"a large file grows while it is copied",
       [&] {
         // All 41943040 expected bytes can still be read, so the four extra ones show only if the
         // packer looks again at the end.
         large_changes([](const std::string& f) { std::ofstream(f, std::ios::app) << "mehr"; });
         return changed("gross.bin");
       },
       0},
      {"the disk fills up while a large file is copied",
       [this] {
         // The limit of 100000 bytes stands in for a full disk, which is why the message speaks of
         // a file too large.
         WriteFile(source_ + "/gross.bin", std::string(300000, 'g'));
         return "Die Archivdatei »" + archive_ +
                "« kann nicht geschrieben werden: Die Datei wird zu groß.";
       },
       0, "*.*", 100000},
      {"the disk fills up when the buffered small files are written",
       [this] {
         // The three entries and the count make 120037 bytes, over the limit, though each file
         // alone is under it. All three are reported before the buffer is written, hence 3 files
         // done.
         for (const char* name : {"a.bin", "b.bin", "c.bin"})
           WriteFile(source_ + "/" + name, std::string(40000, 'm'));
         return "Die Archivdatei »" + archive_ +
                "« kann nicht geschrieben werden: Die Datei wird zu groß.";
       },
       3, "*.*", 100000},
      {"a stop request after the first file",
       [this] {
         WriteFile(source_ + "/a.txt", "1");
         WriteFile(source_ + "/b.txt", "2");
         progress_.on_yield = [this] { progress_.stop = true; };
         return std::string("Das Packen wurde abgebrochen.");
       },
       1},
      {"a stop request inside a large file",
       [this] {
         WriteFile(source_ + "/gross.bin", std::string(80 << 20, 'g'));  // more than two blocks
         // Set at the first yield, which comes inside the only file, so nothing has been reported
         // yet.
         progress_.on_yield = [this] { progress_.stop = true; };
         return std::string("Das Packen wurde abgebrochen.");
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove_all(source_);
    tmp_.MakeFolder("quelle");
    // Drops the previous case's on_yield and stop flag; a stop left set would cancel this pack
    // too.
    progress_ = RecordingProgress();
    ::unlink(archive_.c_str());
    // The old file was unlinked first, so this one is new and doesn't inherit the mode 0444 of the
    // read-only case.
    WriteFile(archive_, "das ältere Archiv");
    // Runs after the archive is in place, since one case changes its mode, and before the limit is
    // set, since some cases write source files larger than the limit.
    const std::string expected = c.arrange();
    std::string error;
    {
      // The inner block ends the limit's life before the checks below.
      std::optional<FileSizeLimit> limit;
      if (c.file_size_limit) limit.emplace(*c.file_size_limit);
      error = ErrorOf([&] { Pack(c.mask); });
    }
    EXPECT_EQ(error, expected);
    EXPECT_EQ(ReadFile(archive_), "das ältere Archiv");
    // A temporary file left in the archive's folder would show up here as a further name.
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
    EXPECT_EQ(progress_.reports.size(), c.files_done);
  }
}

TEST_F(PackTest, AStopRequestWithNoOlderArchiveLeavesNoArchive) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(source_ + "/" + name, name);
  progress_.on_yield = [this] { progress_.stop = true; };
  EXPECT_THROW(Pack(), CancelledError);
  // The stop is seen after the first of three files, and the other two are not packed.
  EXPECT_EQ(progress_.reports.size(), 1u);
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"quelle", "ziel"}));
}

// An archive handed over open is put under its name by the pack itself once
// it is complete, and not at all when the pack fails: its caller commits
// nothing.
TEST_F(PackTest, AnArchiveHandedOverOpenIsCommittedByThePack) {
  WriteFile(source_ + "/a.txt", "abc");
  const Directory folder = Directory::Open(tmp_.path());
  {
    OutputFile out(folder, "archiv.dat", archive_, OutputFile::IfTaken::kReplace,
                   "Die Archivdatei");
    EXPECT_EQ(SaveFilesToOutput(source_, out, "*.*", progress_), 1);
    // Checked while `out` is still alive, so the commit can't have come from its destructor.
    EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));
  }
  {
    OutputFile out(folder, "neu.dat", tmp_ / "neu.dat", OutputFile::IfTaken::kReplace,
                   "Die Archivdatei");
    // The source folder doesn't exist. Only the fact of an error matters here, not its wording.
    EXPECT_NE(ErrorOf([&] { SaveFilesToOutput(tmp_ / "fehlt", out, "*.*", progress_); }), "");
  }
  // Both output files are gone by now: neither neu.dat nor a temporary file may remain.
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
}

TEST_F(PackTest, ClearErrorsForBadFoldersAndArchivePaths) {
  struct Case {
    std::string folder, archive, error;
  };
  // The system's reason, shared by the two cases with a missing folder; what stands before it
  // tells whether the source or the archive's folder is meant.
  const std::string none = ": Datei oder Verzeichnis nicht gefunden.";
  const Case cases[] = {
      {tmp_ / "fehlt", archive_,
       "Der Ordner »" + tmp_ / "fehlt/" + "« kann nicht gelesen werden" + none},
      {source_, tmp_ / "fehlt/archiv.dat",
       "Der Ordner »" + tmp_ / "fehlt" + "« kann nicht geöffnet werden" + none},
      {source_, source_,
       "Die Archivdatei »" + source_ +
           "« kann nicht angelegt werden: Es gibt dort bereits einen Ordner dieses Namens."},
      {source_, dest_ + "/", "Die Archivdatei »" + dest_ + "/« hat keinen Dateinamen."},
      {source_, "/", "Die Archivdatei »/« hat keinen Dateinamen."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    EXPECT_EQ(ErrorOf([&] { SaveFilesToArchiv(c.folder, c.archive, "*.*", progress_); }), c.error);
  }
  // None of the cases may leave a file behind, neither beside the folders nor in the destination.
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"quelle", "ziel"}));
  EXPECT_TRUE(FolderNames(dest_).empty());
}

}  // namespace
}  // namespace ordnerpack
