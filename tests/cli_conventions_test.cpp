// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line conventions of ordnerpack-cli (options, messages, exit
// statuses) and archives through the standard streams, on the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ChildEnd;
using testing::ChildOptions;
using testing::CliRun;
using testing::FolderNames;
using testing::Int16;
using testing::Int32;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

std::string UsageAfter(const std::string& problem) {
  return problem +
         "ordnerpack-cli: Aufruf: ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV | unpack "
         "[-k|--skip-old-files] [-p] ARCHIV ORDNER [NAME|MASKE]... | list ARCHIV "
         "[NAME|MASKE]...\n"
         "ordnerpack-cli: Mehr dazu mit »ordnerpack-cli --help«.\n";
}

using CliConventionsTest = testing::CliFixture;

bool EveryLineStartsWithTheProgramName(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ordnerpack-cli: ", 0) != 0) return false;
  }
  return true;
}

TEST_F(CliConventionsTest, OptionsMessagesAndExitStatuses) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.doc", "xyz");
  WriteFile(tmp_ / "-seltsam.dat", ArchiveBytes({{"a.txt", "abc"}}));
  const std::string version = std::string("ordnerpack-cli ") + ORDNERPACK_VERSION + "\n";
  const std::string deep = tmp_ / "neu/tief";
  const std::string unpacked_none = "0 Dateien nach " + dest_ + " extrahiert!\n";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // "…" at the end: the output starts with this
    std::string err;
  };
  const Case cases[] = {
      {{"--version"}, 0, version + "…", ""},
      {{"-V"}, 0, version + "…", ""},
      {{"--help"}, 0, "Aufruf:\n  ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV\n…", ""},
      {{"-h"}, 0, "Aufruf:\n…", ""},
      {{"pack", "--help"}, 0, "Aufruf:\n…", ""},
      {{"pack", source_, archive_}, 0, "2 Dateien in Archivdatei " + archive_ + " gepackt!\n", ""},
      {{"-q", "pack", source_, archive_}, 0, "", ""},
      {{"pack", "--quiet", "--mask=*.txt", source_, archive_}, 0, "", ""},
      {{"pack", "-m", "*.doc", source_, archive_},
       0,
       "1 Dateien in Archivdatei " + archive_ + " gepackt!\n",
       ""},
      {{"list", "--", "-seltsam.dat"}, 0, "3\ta.txt\n", ""},
      {{"-q", "unpack", "--", "-seltsam.dat", dest_}, 0, "", ""},
      {{}, 2, "", UsageAfter("ordnerpack-cli: Es fehlt ein Befehl: pack, unpack oder list.\n")},
      {{"packen"}, 2, "", UsageAfter("ordnerpack-cli: Unbekannter Befehl »packen«.\n")},
      {{"--packen"}, 2, "", UsageAfter("ordnerpack-cli: Unbekannte Option »--packen«.\n")},
      {{"-x", "list", "a"}, 2, "", UsageAfter("ordnerpack-cli: Unbekannte Option »-x«.\n")},
      {{"pack", "--mask"},
       2,
       "",
       UsageAfter("ordnerpack-cli: Die Option »--mask« braucht einen Wert.\n")},
      {{"pack", source_},
       2,
       "",
       UsageAfter("ordnerpack-cli: »pack« erwartet ORDNER und ARCHIV.\n")},
      {{"unpack", archive_},
       2,
       "",
       UsageAfter("ordnerpack-cli: »unpack« erwartet ARCHIV und ORDNER.\n")},
      {{"list"}, 2, "", UsageAfter("ordnerpack-cli: »list« erwartet ARCHIV.\n")},
      {{"pack", source_, archive_, "x", "y"},
       2,
       "",
       UsageAfter("ordnerpack-cli: »pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »x«, "
                  "»y«.\n")},
      // What a shell makes of -m *.txt in a folder with a.txt and b.txt.
      {{"pack", "-m", "a.txt", "b.txt", source_, archive_},
       2,
       "",
       UsageAfter("ordnerpack-cli: »pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »b.txt«. "
                  "Die Shell hat wohl die Maske zu Dateinamen erweitert: Setzen Sie sie in "
                  "Anführungszeichen, etwa -m '*.txt'.\n")},
      {{"pack", source_, archive_, "--mask", "a.txt", "b.txt", "c.txt"},
       2,
       "",
       UsageAfter("ordnerpack-cli: »pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »b.txt«, "
                  "»c.txt«. Die Shell hat wohl die Maske zu Dateinamen erweitert: Setzen Sie sie "
                  "in Anführungszeichen, etwa -m '*.txt'.\n")},
      {{"-q", "-v", "list", "a"},
       2,
       "",
       UsageAfter(
           "ordnerpack-cli: Die Optionen »--quiet« und »--verbose« schließen einander aus.\n")},
      {{"unpack", "-k", "--skip-old-files", "a", dest_},
       2,
       "",
       UsageAfter("ordnerpack-cli: Die Optionen »--keep-old-files« und »--skip-old-files« "
                  "schließen einander aus.\n")},
      {{"pack", "-k", source_, archive_},
       2,
       "",
       UsageAfter("ordnerpack-cli: Die Option »--keep-old-files« gilt nur für »unpack«.\n")},
      {{"list", "--skip-old-files", "a"},
       2,
       "",
       UsageAfter("ordnerpack-cli: Die Option »--skip-old-files« gilt nur für »unpack«.\n")},
      {{"list", "-p", "a"},
       2,
       "",
       UsageAfter("ordnerpack-cli: Die Option »--parents« gilt nur für »unpack«.\n")},
      {{"list", "-m", "*", archive_},
       2,
       "",
       UsageAfter("ordnerpack-cli: Die Option »--mask« gilt nur für »pack«.\n")},
      {{"list", "fehlt.dat"}, 1, "", "ordnerpack-cli: Das Archiv »fehlt.dat« existiert nicht!\n"},
      {{"unpack", "fehlt.dat", dest_},
       1,
       "",
       "ordnerpack-cli: Das Archiv »fehlt.dat« existiert nicht!\n"},
      {{"list", "quelle"}, 1, "", "ordnerpack-cli: »quelle« ist ein Ordner, kein Archiv.\n"},
      {{"unpack", "quelle/", dest_},
       1,
       "",
       "ordnerpack-cli: »quelle/« ist ein Ordner, kein Archiv.\n"},
      {{"pack", "-m", "*.pdf", "quelle", archive_},
       0,
       "0 Dateien in Archivdatei " + archive_ + " gepackt!\n",
       "ordnerpack-cli: Keine Datei in »quelle« passt auf »*.pdf«.\n"},
      {{"-v", "pack", "-m", "*.txt", source_, archive_},
       0,
       "a.txt\n1 Dateien in Archivdatei " + archive_ + " gepackt!\n",
       ""},
      {{"list", "-v", "--", "-seltsam.dat"}, 0, "3\ta.txt\n1 Datei, 3 Bytes\n", ""},
      {{"list", "--", "-seltsam.dat", "A.TXT"}, 0, "3\ta.txt\n", ""},
      {{"list", "--", "-seltsam.dat", "*.doc", "?.txt", "fehlt.txt"},
       1,
       "3\ta.txt\n",
       "ordnerpack-cli: »*.doc« ist nicht im Archiv.\n"
       "ordnerpack-cli: »fehlt.txt« ist nicht im Archiv.\n"},
      {{"list", "-v", "--", "-seltsam.dat", "x"},
       1,
       "0 Dateien, 0 Bytes\n",
       "ordnerpack-cli: »x« ist nicht im Archiv.\n"},
      // dest_ holds a.txt from the unpack above.
      {{"unpack", "-k", "--", "-seltsam.dat", dest_},
       1,
       unpacked_none,
       "ordnerpack-cli: Die Datei »a.txt« gibt es in »" + dest_ +
           "« schon; sie bleibt, wie sie ist.\n"},
      {{"unpack", "--skip-old-files", "--", "-seltsam.dat", dest_}, 0, unpacked_none, ""},
      {{"unpack", "--", "-seltsam.dat", dest_, "*.doc"},
       1,
       unpacked_none,
       "ordnerpack-cli: »*.doc« ist nicht im Archiv.\n"},
      {{"-v", "unpack", "--", "-seltsam.dat", dest_, "a*"},
       0,
       "a.txt\n1 Dateien nach " + dest_ + " extrahiert!\n",
       ""},
      {{"unpack", "--", "-seltsam.dat", deep},
       1,
       "",
       "ordnerpack-cli: Der Zielordner »" + deep + "« existiert nicht.\n"},
      {{"-q", "unpack", "--parents", "--", "-seltsam.dat", deep}, 0, "", ""},
  };
  ChildOptions in_tmp;
  in_tmp.working_folder = tmp_.path();
  for (const auto& c : cases) {
    std::string title;
    for (const auto& a : c.args) title += a + " ";
    SCOPED_TRACE(title);
    const CliRun run = Cli(c.args, in_tmp);
    EXPECT_EQ(run.end.exit_code, c.exit_code);
    if (c.out.size() >= 3 && c.out.compare(c.out.size() - 3, 3, "…") == 0) {
      const std::string start = c.out.substr(0, c.out.size() - 3);
      EXPECT_EQ(run.out.substr(0, start.size()), start);
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(EveryLineStartsWithTheProgramName(run.err));
  }
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
  EXPECT_EQ(FolderNames(dest_), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadFile(deep + "/a.txt"), "abc");
}

TEST_F(CliConventionsTest, KeptFilesAreNamedInOneMessageAtTheEnd) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string shown;
  for (int i = 0; i < 13; ++i) {
    const std::string name = "d" + std::to_string(10 + i);
    entries.emplace_back(name, "neu");
    if (i < 12) WriteFile(dest_ + "/" + name, "alt");
    if (i < 10) shown += std::string(shown.empty() ? "" : ", ") + "»" + name + "«";
  }
  WriteFile(archive_, ArchiveBytes(entries));
  const CliRun keep = Cli({"unpack", "--keep-old-files", archive_, dest_});
  EXPECT_EQ(keep.end.exit_code, 1);
  EXPECT_EQ(keep.out, "1 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(keep.err, "ordnerpack-cli: 12 Dateien gibt es in »" + dest_ +
                          "« schon; sie bleiben, wie sie sind: " + shown + " … und 2 weitere.\n");
  EXPECT_EQ(ReadFile(dest_ + "/d10"), "alt");
  EXPECT_EQ(ReadFile(dest_ + "/d22"), "neu");
  const CliRun skip = Cli({"-q", "unpack", "--skip-old-files", archive_, dest_});
  EXPECT_EQ(skip.end.exit_code, 0);
  EXPECT_EQ(skip.err, "");
  EXPECT_EQ(ReadFile(dest_ + "/d21"), "alt");
}

TEST_F(CliConventionsTest, APackToStandardOutputNamesItsFilesOnStandardError) {
  WriteFile(source_ + "/a.txt", "abc");
  const CliRun run = Cli({"-v", "pack", source_, "-"});
  EXPECT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(run.out, ArchiveBytes({{"a.txt", "abc"}}));
  EXPECT_EQ(run.err, "a.txt\n1 Dateien in Archivdatei (Standardausgabe) gepackt!\n");
}

TEST_F(CliConventionsTest, HelpAndVersionSayWhatTheyShould) {
  const CliRun help = Cli({"--help"});
  for (const char* text :
       {"-q, --quiet", "-V, --version", "-m, --mask=MASKE", "  --  ",
        "\"-\" steht für die Standardausgabe", "Exit-Status", "-k, --keep-old-files",
        "--skip-old-files", "-p, --parents", "-v, --verbose", "[NAME|MASKE]..."}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const CliRun version = Cli({"--version"});
  EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos);
}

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
    const std::string script =
        "script -qec '" + command + "' /dev/null >" + (io_ / "tty") + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadFile(io_ / "status"), "2\n");
    EXPECT_NE(ReadFile(io_ / "tty").find(message), std::string::npos) << ReadFile(io_ / "tty");
  }
  EXPECT_TRUE(FolderNames(dest_).empty());
}

// Runs `pack SOURCE -` into a pipe and `unpack - DEST` from it.
struct PipeEnds {
  ChildEnd pack, unpack;
  std::string pack_err, unpack_err;
};

PipeEnds PackThroughAPipe(const TempFolder& io, const std::string& source,
                          const std::string& dest) {
  const std::string fifo = io / "rohr";
  ::unlink(fifo.c_str());
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ChildOptions packer;
  packer.stdout_path = fifo;
  packer.stderr_path = io / "pack-err";
  ChildOptions unpacker;
  unpacker.stdin_path = fifo;
  unpacker.stdout_path = io / "unpack-out";
  unpacker.stderr_path = io / "unpack-err";
  const pid_t pack = testing::StartChild({ORDNERPACK_CLI, "-q", "pack", source, "-"}, packer);
  const pid_t unpack = testing::StartChild({ORDNERPACK_CLI, "unpack", "-", dest}, unpacker);
  PipeEnds ends;
  ends.pack = testing::WaitChild(pack);
  ends.unpack = testing::WaitChild(unpack);
  ends.pack_err = ReadFile(io / "pack-err");
  ends.unpack_err = ReadFile(io / "unpack-err");
  return ends;
}

TEST_F(CliConventionsTest, AnArchiveRoundTripsThroughAPipe) {
  WriteFile(source_ + "/Größe.txt", "12345");
  WriteFile(source_ + "/leer", "");
  std::string binary(200000, '\0');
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
  constexpr off_t kGiB = 1LL << 30;
  const std::string big = source_ + "/gross.bin";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kGiB), 0);  // sparse: reading it costs no disk
    for (const off_t at : {off_t{0}, kGiB / 2 + 3, kGiB - 5}) {
      ASSERT_EQ(::pwrite(fd, "Marke", 5, at), 5);
    }
    ::close(fd);
  }
  const PipeEnds ends = PackThroughAPipe(io_, source_, dest_);
  ASSERT_EQ(ends.pack.exit_code, 0) << ends.pack_err;
  ASSERT_EQ(ends.unpack.exit_code, 0) << ends.unpack_err;
  const std::string copy = dest_ + "/gross.bin";
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kGiB);
  const int fd = ::open(copy.c_str(), O_RDONLY);
  for (const off_t at : {off_t{0}, kGiB / 2 + 3, kGiB - 5}) {
    char mark[6] = {};
    EXPECT_EQ(::pread(fd, mark, 5, at), 5);
    EXPECT_STREQ(mark, "Marke") << at;
  }
  ::close(fd);
  EXPECT_LE(ends.pack.peak_rss_kib, 16 * 1024);
  EXPECT_LE(ends.unpack.peak_rss_kib, 16 * 1024);
}

TEST_F(CliConventionsTest, ADamagedArchiveOnAPipeFailsCleanlyInLittleMemory) {
  struct Case {
    const char* title;
    std::string bytes;
    std::string damage;
  };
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
      std::thread writer([&] { WriteFile(fifo, c.bytes); });
      ChildOptions options;
      options.stdin_path = fifo;
      std::vector<std::string> args{command, "-"};
      if (std::string(command) == "unpack") args.push_back(dest_);
      const CliRun run = Cli(args, options);
      writer.join();
      EXPECT_EQ(run.end.exit_code, 1);
      EXPECT_NE(run.err.find(c.damage), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("»(Standardeingabe)«"), std::string::npos) << run.err;
      EXPECT_LE(run.end.peak_rss_kib, 16 * 1024);
      EXPECT_TRUE(FolderNames(dest_).empty());
    }
  }
}

}  // namespace
}  // namespace ordnerpack
