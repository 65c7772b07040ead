// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/pack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/files/error.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Entry;
using testing::FolderNames;
using testing::Int32;
using testing::ProgressReport;
using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::WriteFile;

class PackTest : public ::testing::Test {
 protected:
  TempFolder tmp_;  // first: the members below live in it
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string archive_ = tmp_ / "archiv.dat";
  RecordingProgress progress_;

  std::int32_t Pack(const std::string& mask = "*.*") {
    return SaveFilesToArchiv(source_, archive_, mask, progress_);
  }
  // The names in the order the folder yields them, as the archive must hold them.
  std::vector<std::string> DirectoryOrder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(source_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }
};

TEST_F(PackTest, WorkedExampleGivesTheEighteenBytes) {
  WriteFile(source_ + "/a.txt", "abc");
  EXPECT_EQ(Pack(), 1);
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

TEST_F(PackTest, EmptyFolderAndNoMatchGiveTheFourByteArchive) {
  EXPECT_EQ(Pack(), 0);
  EXPECT_EQ(ReadFile(archive_), std::string(4, '\0'));
  WriteFile(source_ + "/a.txt", "abc");
  EXPECT_EQ(Pack("*.doc"), 0);
  EXPECT_EQ(ReadFile(archive_), std::string(4, '\0'));
  EXPECT_TRUE(progress_.reports.empty());
}

TEST_F(PackTest, EntriesFollowTheFolderOrderWithOneReportPerFile) {
  for (int i = 0; i < 40; ++i) {
    WriteFile(source_ + "/datei" + std::to_string(i) + ".bin", std::string(i, 'x'));
  }
  ASSERT_EQ(Pack(), 40);
  std::string expected = Int32(40);
  for (const auto& name : DirectoryOrder()) expected += Entry(name, ReadFile(source_ + "/" + name));
  EXPECT_EQ(ReadFile(archive_), expected);
  ASSERT_EQ(progress_.reports.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(progress_.reports[i], (ProgressReport{i + 1, 40}));
}

TEST_F(PackTest, ContentIsStoredUnalteredWhateverItsSize) {
  std::mt19937 random(42);
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  std::string large(5 << 20, '\0');  // above the buffered limit: the kernel copy path
  for (auto& c : large) c = static_cast<char>(random());
  WriteFile(source_ + "/leer.txt", "");
  WriteFile(source_ + "/bytes.bin", all_bytes + "\r\n\n\r\x1A");
  WriteFile(source_ + "/gross.bin", large);
  ASSERT_EQ(Pack(), 3);
  std::string expected = Int32(3);
  for (const auto& name : DirectoryOrder()) expected += Entry(name, ReadFile(source_ + "/" + name));
  EXPECT_EQ(ReadFile(archive_), expected);
}

TEST_F(PackTest, TrailingSeparatorMakesNoDifference) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.txt", "defg");
  Pack();
  const std::string without = ReadFile(archive_);
  ASSERT_EQ(SaveFilesToArchiv(source_ + "/", archive_, "*.*", progress_), 2);
  EXPECT_EQ(ReadFile(archive_), without);
}

TEST_F(PackTest, OnlyPlainVisibleFilesAreListed) {
  WriteFile(source_ + "/plain.txt", "p");
  WriteFile(tmp_ / "target.txt", "linked bytes");
  WriteFile(source_ + "/.hidden.txt", "h");
  tmp_.MakeFolder("quelle/folder.txt");
  ASSERT_EQ(::symlink((tmp_ / "target.txt").c_str(), (source_ + "/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink((tmp_ / "missing").c_str(), (source_ + "/dangling.txt").c_str()), 0);
  ASSERT_EQ(::symlink(tmp_.path().c_str(), (source_ + "/dirlink.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((source_ + "/fifo.txt").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = source_ + "/sock.txt";
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  ASSERT_EQ(Pack(), 2);
  ::close(sock);
  std::string expected = Int32(2);
  for (const auto& name : DirectoryOrder()) {
    if (name == "plain.txt") expected += Entry(name, "p");
    if (name == "link.txt") expected += Entry(name, "linked bytes");
  }
  EXPECT_EQ(ReadFile(archive_), expected);
}

TEST_F(PackTest, NamesAreStoredInWindows1252) {
  WriteFile(source_ + "/Größe € – Bücher.txt", "x");
  ASSERT_EQ(Pack(), 1);
  EXPECT_EQ(ReadFile(archive_), Int32(1) + Entry("Gr\xF6\xDF"
                                                 "e \x80 \x96 B\xFC"
                                                 "cher.txt",
                                                 "x"));
}

TEST_F(PackTest, ANameOutsideWindows1252FailsAndNamesTheFile) {
  WriteFile(archive_, "altes Archiv");
  WriteFile(source_ + "/ok.txt", "x");
  WriteFile(source_ + "/\xCE\xB1\xCE\xB2.txt", "greek");
  try {
    Pack();
    FAIL() << "packing must fail";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("αβ.txt"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Windows-1252"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(archive_), "altes Archiv");
  EXPECT_EQ(FolderNames(tmp_.path()), (std::vector<std::string>{"archiv.dat", "quelle"}));
}

TEST_F(PackTest, AnOlderArchiveIsReplacedWhole) {
  WriteFile(archive_, std::string(10000, 'O'));
  ::chmod(archive_.c_str(), 0600);
  WriteFile(source_ + "/a.txt", "abc");
  ASSERT_EQ(Pack(), 1);
  EXPECT_EQ(ReadFile(archive_).size(), 18u);
  // The replacement keeps the old archive's permissions: a private one stays private.
  struct stat st {};
  ASSERT_EQ(::stat(archive_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PackTest, AReadOnlyArchiveIsLeftAsItWas) {
  WriteFile(archive_, "schreibgeschützt");
  ::chmod(archive_.c_str(), 0444);
  WriteFile(source_ + "/a.txt", "abc");
  try {
    Pack();
    FAIL() << "packing must fail";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("schreibgeschützt"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("archiv.dat"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(archive_), "schreibgeschützt");
}

TEST_F(PackTest, TheArchiveIsNeverPackedIntoItself) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::string inside = source_ + "/archiv.dat";
  WriteFile(inside, "old archive bytes");
  ASSERT_EQ(SaveFilesToArchiv(source_, inside, "*.*", progress_), 1);
  EXPECT_EQ(ReadFile(inside), Int32(1) + Entry("a.txt", "abc"));
  // Packing again, when the archive now exists in the folder, still leaves it out.
  ASSERT_EQ(SaveFilesToArchiv(source_, inside, "*.*", progress_), 1);
  EXPECT_EQ(ReadFile(inside), Int32(1) + Entry("a.txt", "abc"));
}

TEST_F(PackTest, AFailureLeavesTheOlderArchiveAndNoTemporaryFile) {
  WriteFile(archive_, "altes Archiv");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(source_ + "/" + name, name);
  // After the first file, every other file vanishes.
  progress_.on_yield = [this] {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) ::unlink((source_ + "/" + name).c_str());
  };
  EXPECT_THROW(Pack(), Error);
  EXPECT_EQ(ReadFile(archive_), "altes Archiv");
  EXPECT_EQ(FolderNames(tmp_.path()), (std::vector<std::string>{"archiv.dat", "quelle"}));
}

TEST_F(PackTest, CancellingStopsAtTheNextFileAndWritesNoArchive) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(source_ + "/" + name, name);
  progress_.on_yield = [this] { progress_.stop = true; };
  EXPECT_THROW(Pack(), CancelledError);
  EXPECT_EQ(progress_.reports.size(), 1u);
  EXPECT_EQ(FolderNames(tmp_.path()), (std::vector<std::string>{"quelle"}));
}

TEST_F(PackTest, ClearErrorsForBadFoldersAndMasks) {
  struct Case {
    std::string folder, archive, mask, expected_text;
  };
  const Case cases[] = {
      {tmp_ / "fehlt", archive_, "*.*", "Der Ordner »" + tmp_ / "fehlt/" + "« kann nicht"},
      {source_, tmp_ / "fehlt/archiv.dat", "*.*", "»" + tmp_ / "fehlt" + "«"},
      {source_, archive_, "../*.*", "Datei-Maske"},
      {source_, source_, "*.*", "Ordner"},
  };
  for (const auto& c : cases) {
    try {
      SaveFilesToArchiv(c.folder, c.archive, c.mask, progress_);
      ADD_FAILURE() << c.expected_text;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected_text), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(FolderNames(tmp_.path()), (std::vector<std::string>{"quelle"}));
}

}  // namespace
}  // namespace ordnerpack
