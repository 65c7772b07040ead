// SPDX-License-Identifier: GPL-3.0-or-later
// The one look at an archive's path before it is read: what each kind of
// file is told as, which are opened, and that the engine opens only a plain
// file, never waiting on a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "archive/errors.h"
#include "archive/unpack.h"
#include "platform/files/file_handle.h"
#include "platform/files/input_file.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/special_files.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::WriteFile;

using ArchiveInputTest = testing::EngineTest;

const char* KindName(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kPlainFile:
      return "plain file";
    case ArchiveKind::kStream:
      return "stream";
    case ArchiveKind::kTerminal:
      return "terminal";
    case ArchiveKind::kMissing:
      return "missing";
    case ArchiveKind::kFolder:
      return "folder";
    case ArchiveKind::kNoFile:
      return "no file";
    case ArchiveKind::kUnreachable:
      return "unreachable";
  }
  return "?";
}

TEST_F(ArchiveInputTest, EachKindAtThePathIsToldAndOnlyWhatIsReadIsOpened) {
  const std::string bytes = ArchiveBytes({{"a.txt", "abc"}});
  WriteFile(archive_, bytes);
  // A reader of a FIFO waits for a writer: this one is held open throughout.
  const std::string fifo = tmp_ / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FileHandle fifo_writer(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(fifo_writer.valid());
  const std::string socket = tmp_ / "sock.dat";
  ASSERT_NO_FATAL_FAILURE(testing::MakeSocketFile(socket));
  ASSERT_EQ(::symlink(archive_.c_str(), (tmp_ / "link.dat").c_str()), 0);
  ASSERT_EQ(::symlink((tmp_ / "nowhere").c_str(), (tmp_ / "dangling.dat").c_str()), 0);
  ASSERT_EQ(::symlink((tmp_ / "loop.dat").c_str(), (tmp_ / "loop.dat").c_str()), 0);

  struct Case {
    std::string path;
    ArchiveKind kind;          // when streams are read
    bool opened;               // ... and whether a file came with it
    ArchiveKind refused_kind;  // when streams are refused; only a plain file is opened then
  };
  const Case cases[] = {
      {archive_, ArchiveKind::kPlainFile, true, ArchiveKind::kPlainFile},
      {tmp_ / "link.dat", ArchiveKind::kPlainFile, true, ArchiveKind::kPlainFile},
      {tmp_ / "fehlt.dat", ArchiveKind::kMissing, false, ArchiveKind::kMissing},
      {tmp_ / "dangling.dat", ArchiveKind::kMissing, false, ArchiveKind::kMissing},
      {archive_ + "/x.dat", ArchiveKind::kMissing, false, ArchiveKind::kMissing},
      {source_, ArchiveKind::kFolder, false, ArchiveKind::kFolder},
      {socket, ArchiveKind::kNoFile, false, ArchiveKind::kNoFile},
      {fifo, ArchiveKind::kStream, true, ArchiveKind::kStream},
      {tmp_ / "loop.dat", ArchiveKind::kUnreachable, false, ArchiveKind::kUnreachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ArchiveInput read = InputFile::ForArchive(c.path, ArchiveStreams::kRead);
    EXPECT_STREQ(KindName(read.kind), KindName(c.kind));
    EXPECT_EQ(read.file.has_value(), c.opened);
    const ArchiveInput refused = InputFile::ForArchive(c.path, ArchiveStreams::kRefuse);
    EXPECT_STREQ(KindName(refused.kind), KindName(c.refused_kind));
    EXPECT_EQ(refused.file.has_value(), c.refused_kind == ArchiveKind::kPlainFile);
  }
  // A plain file is opened at its start, with its size; a stream has none.
  ArchiveInput plain = InputFile::ForArchive(tmp_ / "link.dat", ArchiveStreams::kRead);
  ASSERT_TRUE(plain.file);
  EXPECT_EQ(plain.file->size(), static_cast<std::int64_t>(bytes.size()));
  EXPECT_FALSE(plain.file->IsTerminal());
  const ArchiveInput stream = InputFile::ForArchive(fifo, ArchiveStreams::kRead);
  ASSERT_TRUE(stream.file);
  EXPECT_FALSE(stream.file->size());
  // What cannot be looked at carries the system's reason for the message.
  EXPECT_EQ(InputFile::ForArchive(tmp_ / "loop.dat", ArchiveStreams::kRead).error, ELOOP);
}

// A character device is read as a stream, unless it is a terminal: that is
// told, and the file is not handed out.
TEST_F(ArchiveInputTest, ACharacterDeviceIsAStreamAndATerminalIsToldAsOne) {
  const std::string zero = tmp_ / "null-bytes";
  if (::mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
    GTEST_SKIP() << "cannot create a device node here: " << std::strerror(errno);
  }
  const ArchiveInput device = InputFile::ForArchive(zero, ArchiveStreams::kRead);
  EXPECT_STREQ(KindName(device.kind), KindName(ArchiveKind::kStream));
  ASSERT_TRUE(device.file);
  EXPECT_FALSE(device.file->IsTerminal());

  // This test's own pseudo-terminal (a copy of its node made with mknod is
  // no terminal: the kernel serves one only from its own file system).
  const FileHandle master(::posix_openpt(O_RDWR | O_NOCTTY));
  ASSERT_TRUE(master.valid());
  ASSERT_EQ(::grantpt(master.get()), 0);
  ASSERT_EQ(::unlockpt(master.get()), 0);
  const std::string terminal = ::ptsname(master.get());
  const ArchiveInput read = InputFile::ForArchive(terminal, ArchiveStreams::kRead);
  EXPECT_STREQ(KindName(read.kind), KindName(ArchiveKind::kTerminal));
  EXPECT_FALSE(read.file);
  // Unopened, a terminal is one more stream.
  EXPECT_STREQ(KindName(InputFile::ForArchive(terminal, ArchiveStreams::kRefuse).kind),
               KindName(ArchiveKind::kStream));
}

TEST_F(ArchiveInputTest, TheEngineUnpacksOnlyAPlainFileAndNeverWaitsOnAFifo) {
  const std::string fifo = tmp_ / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket = tmp_ / "sock.dat";
  ASSERT_NO_FATAL_FAILURE(testing::MakeSocketFile(socket));
  for (const std::string& path : {fifo, socket, source_}) {
    SCOPED_TRACE(path);
    // Nobody writes the FIFO: an unpack that opened it would wait for ever.
    auto unpack = std::async(std::launch::async, [&] {
      testing::RecordingProgress progress;
      ExtractFilesFromArchiv(path, dest_, progress);
    });
    if (unpack.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the unpack waits on the FIFO";
      const FileHandle release(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    EXPECT_THROW(unpack.get(), ArchiveMissingError);
  }
  EXPECT_EQ(testing::FolderNames(dest_), Names{});
}

}  // namespace
}  // namespace ordnerpack
