// SPDX-License-Identifier: GPL-3.0-or-later
// Archives through the standard streams of ordnerpack-cli on POSIX: refused
// on a terminal, carried through FIFOs between two runs, in little memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ChildEnd;
using testing::ChildOptions;
using testing::CliRun;
using testing::FolderNames;
using testing::Int16;
using testing::Int32;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

using CliConventionsTest = testing::CliFixture;

// The most a run through a pipe may hold, whatever the archive's size. A
// sanitizer's own bookkeeping of a run (shadow memory, freed blocks held
// back) counts in its peak too.
#ifdef __SANITIZE_ADDRESS__
constexpr long kLittleMemoryKiB = 24L * 1024;
#else
// 16 MiB, a sixty-fourth of the gibibyte sent through below, so a run that gathered the content in
// memory could not stay under it.
constexpr long kLittleMemoryKiB = 16L * 1024;
#endif

TEST_F(CliConventionsTest, ArchivesAreNeitherWrittenToNorReadFromATerminal) {
  WriteFile(source_ + "/a.txt", "abc");
  const std::pair<std::string, std::string> cases[] = {
      {"pack " + source_ + " -",
       "ordnerpack-cli: Ein Archiv wird nicht auf ein Terminal geschrieben; leiten Sie die Ausgabe "
       "in eine Datei oder eine Pipe um."},
      {"unpack - " + dest_,
       "ordnerpack-cli: Ein Archiv wird nicht von einem Terminal gelesen; leiten Sie die Eingabe "
       "aus einer Datei oder einer Pipe um."},
      {"list -",
       "ordnerpack-cli: Ein Archiv wird nicht von einem Terminal gelesen; leiten Sie die Eingabe "
       "aus einer Datei oder einer Pipe um."},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    // script(1) gives the program a terminal for its standard streams.
    const std::string command =
        std::string(ORDNERPACK_CLI) + " " + arguments + "; echo $? >" + (io_ / "status");
    // The single quotes keep `$?` from the outer shell, so that it is expanded inside the terminal
    // session, after the program has ended.
    const std::string script = testing::InLocale() + "script -qec '" + command + "' /dev/null >" +
                               (io_ / "tty") + " 2>&1 </dev/null";
    // This is the status of script(1), whose command ends with the echo; the program's own status
    // has to come from the file.
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadFile(io_ / "status"), "2\n");
    // Searched for, not compared whole, because the terminal turns line ends into CR LF.
    EXPECT_NE(ReadFile(io_ / "tty").find(message), std::string::npos) << ReadFile(io_ / "tty");
  }
  EXPECT_TRUE(FolderNames(dest_).empty());
}

// Runs `pack SOURCE -` into a pipe and `unpack - DEST` from it.
struct PipeEnds {
  // Kept apart for the two processes, so that each one's exit code and peak memory can be checked
  // by itself.
  ChildEnd pack, unpack;
  std::string pack_err, unpack_err;
};

PipeEnds PackThroughAPipe(const TempFolder& io, const std::string& source,
                          const std::string& dest) {
  // A FIFO left by an earlier call would make mkfifo fail.
  const std::string fifo = io / "rohr";
  ::unlink(fifo.c_str());
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function that
  // returns PipeEnds can't do.
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ChildOptions packer;
  packer.stdout_path = fifo;
  packer.stderr_path = io / "pack-err";
  ChildOptions unpacker;
  unpacker.stdin_path = fifo;
  unpacker.stdout_path = io / "unpack-out";
  unpacker.stderr_path = io / "unpack-err";
  // Both are started before either is waited for. A FIFO's writer waits for a reader to open it,
  // and again whenever the pipe is full, so waiting for the packer first would never end.
  const pid_t pack = testing::StartChild({ORDNERPACK_CLI, "-q", "pack", source, "-"}, packer);
  const pid_t unpack = testing::StartChild({ORDNERPACK_CLI, "unpack", "-", dest}, unpacker);
  PipeEnds ends;
  ends.pack = testing::WaitChild(pack);
  ends.unpack = testing::WaitChild(unpack);
  // Read only after both processes have ended, when their messages are complete.
  ends.pack_err = ReadFile(io / "pack-err");
  ends.unpack_err = ReadFile(io / "unpack-err");
  return ends;
}

TEST_F(CliConventionsTest, AnArchiveRoundTripsThroughAPipe) {
  WriteFile(source_ + "/Größe.txt", "12345");
  WriteFile(source_ + "/leer", "");
  std::string binary(200000, '\0');
  // Values run from 0 to 250 and repeat every 251 bytes: 0, 131, 11 and so on. As 251 is odd,
  // blocks of a power-of-two size that were swapped or lost would show.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 % 251);
  WriteFile(source_ + "/gross.bin", binary);
  const PipeEnds ends = PackThroughAPipe(io_, source_, dest_);
  EXPECT_EQ(ends.pack.exit_code, 0) << ends.pack_err;
  EXPECT_EQ(ends.unpack.exit_code, 0) << ends.unpack_err;
  EXPECT_EQ(ReadFile(io_ / "unpack-out"), "3 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(FolderNames(dest_), FolderNames(source_));
  for (const auto& name : FolderNames(source_)) {
    EXPECT_EQ(ReadFile(dest_ + "/" + name), ReadFile(source_ + "/" + name)) << name;
  }
}

TEST_F(CliConventionsTest, AGibibytePassesThroughAPipeInLittleMemory) {
  // Still fits the format's 4-byte content length, whose largest value is 2147483647.
  constexpr off_t kGiB = 1LL << 30;
  const std::string big = source_ + "/gross.bin";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kGiB), 0);  // sparse: reading it costs no disk
    // The start, an uneven offset near the middle and the very end. The last mark begins 5 bytes
    // before the end, so writing it doesn't make the file longer.
    for (const off_t at : {off_t{0}, kGiB / 2 + 3, kGiB - 5}) {
      ASSERT_EQ(::pwrite(fd, "Marke", 5, at), 5);
    }
    ::close(fd);
  }
  const PipeEnds ends = PackThroughAPipe(io_, source_, dest_);
  // Fatal, since the checks below need the unpacked copy.
  ASSERT_EQ(ends.pack.exit_code, 0) << ends.pack_err;
  ASSERT_EQ(ends.unpack.exit_code, 0) << ends.unpack_err;
  const std::string copy = dest_ + "/gross.bin";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kGiB);
  const int fd = ::open(copy.c_str(), O_RDONLY);
  for (const off_t at : {off_t{0}, kGiB / 2 + 3, kGiB - 5}) {
    // One byte more than the mark, zeroed, so that the comparison finds a terminated string even
    // after a short read.
    char mark[6] = {};
    EXPECT_EQ(::pread(fd, mark, 5, at), 5);
    EXPECT_STREQ(mark, "Marke") << at;
  }
  ::close(fd);
  // Both directions have to stream: the packer must not gather the archive before sending it, nor
  // the unpacker before writing files.
  EXPECT_LE(ends.pack.peak_rss_kib, kLittleMemoryKiB);
  EXPECT_LE(ends.unpack.peak_rss_kib, kLittleMemoryKiB);
}

TEST_F(CliConventionsTest, ADamagedArchiveOnAPipeFailsCleanlyInLittleMemory) {
  struct Case {
    const char* title;
    std::string bytes;
    std::string damage;
  };
  // Each header is wrong or claims more than follows. Two billion entries are announced with 2
  // bytes behind the count, and 2147483647 bytes of content with 4, so memory set aside by the
  // claimed numbers would break the limit.
  const Case cases[] = {
      {"cut inside the count", std::string("\x02\x00", 2), "Die Datei endet vorzeitig"},
      {"negative count", Int32(-1), "Die Anzahl der Einträge ist negativ (-1)"},
      {"count far beyond the data", Int32(2000000000) + Int16(1), "Die Datei endet vorzeitig"},
      {"negative name length", Int32(1) + Int16(-5),
       "Eintrag 1 von 1 hat eine negative Namenslänge (-5)"},
      {"huge content claim", Int32(1) + Int16(1) + "a" + Int32(2147483647) + "kurz",
       "Die Datei ist kürzer als erwartet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    for (const char* command : {"list", "unpack"}) {
      SCOPED_TRACE(command);
      const std::string fifo = io_ / "rohr";
      ::unlink(fifo.c_str());
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      // Opening a FIFO for writing waits for a reader, so this needs a thread of its own while the
      // main one starts the program. Closing it afterwards gives the program its end of input.
      std::thread writer([&] { WriteFile(fifo, c.bytes); });
      ChildOptions options;
      options.stdin_path = fifo;
      std::vector<std::string> args{command, "-"};
      if (std::string(command) == "unpack") args.push_back(dest_);
      const CliRun run = Cli(args, options);
      // Joined before the checks and before the next round, which removes the FIFO and makes a new
      // one.
      writer.join();
      // Damage gives 1, unlike the 2 for an archive refused on a terminal.
      EXPECT_EQ(run.end.exit_code, 1);
      EXPECT_NE(run.err.find(c.damage), std::string::npos) << run.err;
      // The input has no path of its own here, so the message must use this name for it.
      EXPECT_NE(run.err.find("»(Standardeingabe)«"), std::string::npos) << run.err;
      EXPECT_LE(run.end.peak_rss_kib, kLittleMemoryKiB);
      // Holds for the huge content claim too, where the entry "a" has a valid name and some
      // content: no partial file may stay.
      EXPECT_TRUE(FolderNames(dest_).empty());
    }
  }
}

}  // namespace
}  // namespace ordnerpack
