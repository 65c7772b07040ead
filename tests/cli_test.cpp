// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real ordnerpack-cli and checks its files, stdout, stderr and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/child.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Exists;
using testing::FolderNames;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// What one finished run of the program left behind. Cli() fills it after the child has ended, and
// the tests compare whole strings, so a stray line on either stream makes them fail.
struct CliRun {
  int status;
  std::string out, err;
};

// Wraps a word in single quotes so that the shell passes it on unchanged: masks stay unexpanded
// and spaces do not split it. A single quote cannot stand inside such quotes, so each one closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'. An empty word becomes
// '' and still counts as an argument.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The two lines after the problem of every wrong call.
const char kUsageLines[] =
    "ordnerpack-cli: Aufruf: ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV | unpack "
    "[-k|--skip-old-files] [-p] ARCHIV ORDNER [NAME|MASKE]... | list ARCHIV [NAME|MASKE]...\n"
    "ordnerpack-cli: Mehr dazu mit »ordnerpack-cli --help«.\n";

class CliTest : public testing::EngineTest {
 protected:
  TempFolder io_;  // stdout and stderr of the runs, apart from the folders under test

  // Joins the quoted words into one shell command, waits for it and reads both streams back from
  // files in io_. Each run overwrites the files of the one before, so the texts are copied into
  // the result. What InLocale() returns is joined without a space and has to bring its own
  // separator. Standard input is /dev/null, so a run cannot wait for the keyboard.
  CliRun Cli(const std::vector<std::string>& args) {
    std::string command = testing::InLocale() + ShellQuote(ORDNERPACK_CLI);
    for (const auto& a : args) command += " " + ShellQuote(a);
    command += " >" + ShellQuote(io_ / "out") + " 2>" + ShellQuote(io_ / "err") + " </dev/null";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. Where the shell did not exit normally,
    // or could not be started, the status becomes -1, which no test expects.
    return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(io_ / "out"),
                  ReadFile(io_ / "err")};
  }
};

TEST_F(CliTest, PackPrintsTheCompletionLineAndWritesTheArchive) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.doc", "xyz");
  // The mask is in capitals and the file name is not, so this also checks that masks ignore case.
  const CliRun run = Cli({"pack", "--mask", "*.TXT", source_, archive_});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "1 Dateien in Archivdatei " + archive_ + " gepackt!\n");
  EXPECT_EQ(run.err, "");  // no progress line when stderr is not a terminal
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));

  // Without a mask both files are packed, this time over the archive that the first run wrote.
  const CliRun all = Cli({"pack", source_, archive_});
  EXPECT_EQ(all.out, "2 Dateien in Archivdatei " + archive_ + " gepackt!\n");
}

TEST_F(CliTest, UnpackAndListShowTheEntries) {
  // The archive holds names in Windows-1252: F6 is ö and DF is ß. The literal is split after \xDF
  // because the following "e" would otherwise be read as another hex digit.
  WriteFile(archive_, ArchiveBytes({{"Gr\xF6\xDF"
                                     "e.txt",
                                     "12345"},
                                    {"leer", ""}}));
  const CliRun list = Cli({"list", archive_});
  EXPECT_EQ(list.status, 0);
  // Each line is the size in bytes, a tab and the name in UTF-8, in the order of the archive.
  EXPECT_EQ(list.out, "5\tGröße.txt\n0\tleer\n");

  const CliRun unpack = Cli({"unpack", archive_, dest_});
  EXPECT_EQ(unpack.status, 0);
  EXPECT_EQ(unpack.out, "2 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(ReadFile(dest_ + "/Größe.txt"), "12345");
  EXPECT_EQ(ReadFile(dest_ + "/leer"), "");
}

TEST_F(CliTest, FailuresExitWithOneAndAGermanMessage) {
  struct Case {
    const char* title;
    std::vector<std::string> args;
    std::string err;
  };
  const std::string damaged = tmp_ / "kaputt.dat";
  // Cut to nine bytes, the archive still announces its one entry but no longer holds all of it.
  WriteFile(damaged, ArchiveBytes({{"a", "abc"}}).substr(0, 9));
  const std::string nowhere = tmp_ / "nirgends";
  const std::string loop = tmp_ / "schleife.dat";
  // The link points to itself, so following it ends with ELOOP, whose text the message carries.
  std::filesystem::create_symlink(loop, loop);
  // The missing destination is paired with the damaged archive on purpose: the expected message
  // names the folder, so the folder has to be checked before the damage is reported.
  const Case cases[] = {
      {"missing archive",
       {"unpack", tmp_ / "fehlt.dat", dest_},
       "Das Archiv »" + tmp_ / "fehlt.dat" + "« existiert nicht!\n"},
      {"archive behind a loop of links",
       {"list", loop},
       "Die Archivdatei »" + loop +
           "« kann nicht gelesen werden: Zu viele Ebenen symbolischer Verknüpfungen.\n"},
      {"missing destination",
       {"unpack", damaged, nowhere},
       "Der Zielordner »" + nowhere + "« existiert nicht.\n"},
      {"damaged archive",
       {"unpack", damaged, dest_},
       "Das Archiv »" + damaged +
           "« ist beschädigt: Es gibt 1 Eintrag an, ist dafür aber viel "
           "zu kurz.\n"},
      {"damaged list",
       {"list", damaged},
       "Das Archiv »" + damaged +
           "« ist beschädigt: Es gibt 1 Eintrag an, ist dafür aber viel "
           "zu kurz.\n"},
      {"missing folder",
       {"pack", nowhere, archive_},
       "Der Ordner »" + nowhere +
           "/« kann nicht gelesen werden: Datei oder Verzeichnis nicht gefunden.\n"},
      {"folder in mask",
       {"pack", "--mask", "../*", source_, archive_},
       "Die Datei-Maske »../*« ist ungültig: Sie darf kein Verzeichnis enthalten (\"/\" oder "
       "\"\\\").\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ordnerpack-cli: " + c.err);
  }
  // Checked once after all cases: no failed run may leave a file in the destination, a partial
  // archive or a newly made destination folder.
  EXPECT_TRUE(FolderNames(dest_).empty());
  EXPECT_FALSE(Exists(archive_));
  EXPECT_FALSE(Exists(nowhere));
}

TEST_F(CliTest, OnATerminalAProgressLineUpdatesItself) {
  WriteFile(source_ + "/a.txt", "1");
  WriteFile(source_ + "/b.txt", "2");
  // script(1) gives the program a terminal for stdout and stderr.
  const std::string command =
      ShellQuote(ORDNERPACK_CLI) + " pack " + ShellQuote(source_) + " " + ShellQuote(archive_);
  // The command is quoted twice, its words for the shell that script starts and the whole for the
  // outer shell. With -e script returns the program's exit status, and -q drops its own start and
  // end lines. The typescript goes to /dev/null; the terminal output is caught in the file "tty".
  const int raw = std::system((testing::InLocale() + "script -qec " + ShellQuote(command) +
                               " /dev/null >" + ShellQuote(io_ / "tty") + " 2>&1 </dev/null")
                                  .c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  const std::string tty = ReadFile(io_ / "tty");
  // The carriage return takes the cursor back to the start of the line, so each report overwrites
  // the last. Two files of one byte each give 2 of 2 bytes. The text is searched, not compared
  // whole, because other reports and terminal line ends surround it.
  EXPECT_NE(tty.find("\rDatei 2 von 2: 2 Bytes von 2 Bytes (100 %)"), std::string::npos) << tty;
  EXPECT_NE(tty.find("2 Dateien in Archivdatei " + archive_ + " gepackt!"), std::string::npos);
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndSayWhatIsWrong) {
  // The empty list is a call without any argument. "packen" shows that a command must match
  // exactly, not just begin with a known one.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "Es fehlt ein Befehl: pack, unpack oder list."},
      {{"packen"}, "Unbekannter Befehl »packen«."},
      {{"pack", source_}, "»pack« erwartet ORDNER und ARCHIV."},
      {{"pack", "--mask"}, "Die Option »--mask« braucht einen Wert."},
      {{"unpack", archive_}, "»unpack« erwartet ARCHIV und ORDNER."},
      {{"list"}, "»list« erwartet ARCHIV."},
      {{"pack", source_, archive_, "c"},
       "»pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »c«."},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE(problem);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ordnerpack-cli: " + problem + "\n" + kUsageLines);
  }
}

// Options after the command count also where the environment asks the C
// library for strict POSIX order, which would end the options at "pack".
TEST_F(CliTest, OptionsAfterTheCommandCountUnderPosixlyCorrect) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.doc", "xyz");
  ::setenv("POSIXLY_CORRECT", "1", 1);
  // The child inherits the variable set above. It is removed straight after the run, before any
  // check, so that later tests in this process do not see it.
  const CliRun run = Cli({"pack", "-q", "--mask", "*.txt", source_, archive_});
  ::unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));
}

// The words a shell made of an unquoted mask are found right after the
// mask's value in every way of giving it; the last mask counts, and an
// option or "--" ends them.
TEST_F(CliTest, TheRestOfAnExpandedMaskIsNamedWhereverTheMaskStands) {
  const std::string hint =
      " Die Shell hat wohl die Maske zu Dateinamen erweitert: Setzen Sie sie in "
      "Anführungszeichen, etwa -m '*.txt'.";
  // The names come already in their »« marks, so that a case can list several, separated by
  // commas.
  const auto too_many = [](const std::string& named) {
    return "»pack« erwartet ORDNER und ARCHIV; zu viele Angaben: " + named + ".";
  };
  // In the first case -qm takes a.txt as the mask, which leaves three words for two places; b.txt
  // follows the mask directly, so it is named and the hint added. With -q or "--" in between,
  // b.txt counts as the folder, and the third word, the archive, is the one too many, without a
  // hint. A lone "-" is a plain word, not an option, and does not change the count.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"pack", "-qm", "a.txt", "b.txt", source_, archive_}, too_many("»b.txt«") + hint},
      {{"pack", "-ma.txt", "b.txt", "c.txt", source_, archive_},
       too_many("»b.txt«, »c.txt«") + hint},
      {{"pack", "--mask=a.txt", "b.txt", source_, archive_}, too_many("»b.txt«") + hint},
      {{"pack", "-m", "*.doc", "-m", "a.txt", "b.txt", source_, archive_},
       too_many("»b.txt«") + hint},
      {{"pack", "-m", "a.txt", "-q", "b.txt", source_, archive_}, too_many("»" + archive_ + "«")},
      {{"pack", "-m", "a.txt", "--", "b.txt", source_, archive_}, too_many("»" + archive_ + "«")},
      {{"pack", "-m", "a.txt", "b.txt", source_, "-"}, too_many("»b.txt«") + hint},
  };
  for (const auto& [args, problem] : cases) {
    SCOPED_TRACE(problem);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ordnerpack-cli: " + problem + "\n" + kUsageLines);
  }
}

TEST_F(CliTest, HelpStartsWithTheWaysToCallTheProgram) {
  const CliRun help = Cli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match only at the very start, so 0 means that the help begins with
  // this text; what follows it is left open.
  EXPECT_EQ(help.out.rfind("Aufruf:\n"
                           "  ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV\n"
                           "  ordnerpack-cli [-q|-v] unpack [-k|--skip-old-files] [-p] ARCHIV "
                           "ORDNER [NAME|MASKE]...\n"
                           "  ordnerpack-cli [-v] list ARCHIV [NAME|MASKE]...\n",
                           0),
            0u)
      << help.out;
  EXPECT_EQ(Cli({"-h"}).out, help.out);
}

}  // namespace
}  // namespace ordnerpack
