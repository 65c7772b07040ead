// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line conventions of ordnerpack-cli (options, messages, exit
// statuses) and archives through the standard streams, on the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <regex>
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

// The language a run is made in, and whether its texts are the English
// catalog's or the German originals.
struct Language {
  // Becomes ChildOptions::locale, which the trace shows as LC_ALL.
  const char* locale;
  const char* language_variable;  // LANGUAGE; "" leaves it unset
  // Set by hand for each parameter and not derived from the locale, so the test does not repeat
  // the program's own choice of language.
  bool english;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter when a
// test fails. Without it the struct would appear as raw bytes.
void PrintTo(const Language& language, std::ostream* out) {
  *out << "LC_ALL=" << language.locale << " LANGUAGE=" << language.language_variable;
}

// The problem text must bring its own newline, as the usage block is appended directly. The result
// is compared with the whole of standard error, so a change to the usage text in the program has
// to be repeated here in both languages.
std::string UsageAfter(const std::string& problem, bool english = false) {
  if (english) {
    // The adjacent literals form just two output lines, the usage and the hint. Each starts with
    // the program name, which EveryLineStartsWithTheProgramName later checks.
    return problem +
           "ordnerpack-cli: Usage: ordnerpack-cli [-q|-v] pack [-m MASK] FOLDER ARCHIVE | unpack "
           "[-k|--skip-old-files] [-p] ARCHIVE FOLDER [NAME|MASK]... | list ARCHIVE "
           "[NAME|MASK]...\n"
           "ordnerpack-cli: Try 'ordnerpack-cli --help' for more information.\n";
  }
  return problem +
         "ordnerpack-cli: Aufruf: ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV | unpack "
         "[-k|--skip-old-files] [-p] ARCHIV ORDNER [NAME|MASKE]... | list ARCHIV "
         "[NAME|MASKE]...\n"
         "ordnerpack-cli: Mehr dazu mit »ordnerpack-cli --help«.\n";
}

using CliConventionsTest = testing::CliFixture;

// Joins the folders and the Cli() helper of the fixture with a Language parameter. GoogleTest
// builds a new fixture object for each parameter, so the files of one language's run do not carry
// over to the next.
class CliLanguageTest : public testing::CliFixture,
                        public ::testing::WithParamInterface<Language> {};

// True for empty text, as the loop then sees no line. The newline that ends the last line does not
// count as a further empty line, but an empty line in the middle makes the result false.
bool EveryLineStartsWithTheProgramName(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind("ordnerpack-cli: ", 0) != 0) return false;
  }
  return true;
}

// Runs one list of calls in order against the same folders. Later calls rely on the files that
// earlier ones left behind, so the order of the cases is part of the test.
TEST_P(CliLanguageTest, OptionsMessagesAndExitStatuses) {
  const Language language = GetParam();
  // Captured by value in both lambdas below, which pick the expected text by it.
  const bool en = language.english;
  // The expected text in the run's language.
  const auto say = [en](const std::string& de_text, const std::string& en_text) {
    // The German text comes first and the English second, here and in `usage`. Swapped arguments
    // would compile and show up only as failing cases.
    return en ? en_text : de_text;
  };
  // Builds the whole standard error of a wrong call: the program name, the problem, a newline,
  // then the two usage lines.
  const auto usage = [en](const std::string& de_problem, const std::string& en_problem) {
    return UsageAfter("ordnerpack-cli: " + (en ? en_problem : de_problem) + "\n", en);
  };
  // Two files with different endings, so that a pack without a mask counts 2 and one with *.txt or
  // *.doc counts 1. That covers both the plural and the singular of the English message.
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(source_ + "/b.doc", "xyz");
  // The leading dash makes this name look like an option. The cases therefore pass it after "--",
  // and as a relative name, which works because the runs have tmp_ as their working folder.
  WriteFile(tmp_ / "-seltsam.dat", ArchiveBytes({{"a.txt", "abc"}}));
  // Only the common start of the version output. The cases add "…", so what follows these two
  // lines is left open, except that the --version case also checks how the licence line begins.
  const std::string version = std::string("ordnerpack-cli ") + ORDNERPACK_VERSION +
                              "\nCopyright (C) 2026 Ordnerpack-Projekt\n";
  // Two levels that do not exist yet. A plain unpack must refuse this folder, and the later one
  // with --parents must create both levels.
  const std::string deep = tmp_ / "neu/tief";
  // Used wherever an unpack into dest_ writes no file: with the existing file kept, with it
  // skipped, and with a mask that matches nothing.
  const std::string unpacked_none =
      say("0 Dateien nach " + dest_ + " extrahiert!\n", "0 files extracted to " + dest_ + "!\n");
  struct Case {
    // Passed on without a shell, so a mask such as *.txt arrives as it stands. The cases for an
    // expanded mask therefore spell out the file names a shell would have put there.
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // "…" at the end: the output starts with this
    // Compared whole, unlike `out`: "…" has no special meaning here.
    std::string err;
  };
  // The quiet unpack into dest_ has to come before the cases with -k and --skip-old-files, which
  // need a.txt to be there already. Likewise the plain unpack into `deep` has to come before the
  // one with --parents, or the folder would exist and the expected error would not appear.
  const Case cases[] = {
      {{"--version"},
       0,
       version + say("Lizenz ", "License GPL-3.0-or-later: GNU GPL version 3 or later") + "…",
       ""},
      {{"-V"}, 0, version + "…", ""},
      {{"--help"},
       0,
       say("Aufruf:\n  ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV\n…",
           "Usage:\n  ordnerpack-cli [-q|-v] pack [-m MASK] FOLDER ARCHIVE\n…"),
       ""},
      {{"-h"}, 0, say("Aufruf:\n…", "Usage:\n…"), ""},
      {{"pack", "--help"}, 0, say("Aufruf:\n…", "Usage:\n…"), ""},
      {{"pack", source_, archive_},
       0,
       say("2 Dateien in Archivdatei " + archive_ + " gepackt!\n",
           "2 files packed into archive " + archive_ + "!\n"),
       ""},
      {{"-q", "pack", source_, archive_}, 0, "", ""},
      {{"pack", "--quiet", "--mask=*.txt", source_, archive_}, 0, "", ""},
      {{"pack", "-m", "*.doc", source_, archive_},
       0,
       say("1 Dateien in Archivdatei " + archive_ + " gepackt!\n",
           "1 file packed into archive " + archive_ + "!\n"),
       ""},
      {{"list", "--", "-seltsam.dat"}, 0, "3\ta.txt\n", ""},
      {{"-q", "unpack", "--", "-seltsam.dat", dest_}, 0, "", ""},
      {{},
       2,
       "",
       usage("Es fehlt ein Befehl: pack, unpack oder list.",
             "Missing command: pack, unpack or list.")},
      {{"packen"}, 2, "", usage("Unbekannter Befehl »packen«.", "Unknown command “packen”.")},
      {{"--packen"}, 2, "", usage("Unbekannte Option »--packen«.", "Unknown option “--packen”.")},
      {{"-x", "list", "a"}, 2, "", usage("Unbekannte Option »-x«.", "Unknown option “-x”.")},
      {{"pack", "--mask"},
       2,
       "",
       usage("Die Option »--mask« braucht einen Wert.",
             "The option “--mask” requires an argument.")},
      {{"pack", source_},
       2,
       "",
       usage("»pack« erwartet ORDNER und ARCHIV.", "“pack” expects FOLDER and ARCHIVE.")},
      {{"unpack", archive_},
       2,
       "",
       usage("»unpack« erwartet ARCHIV und ORDNER.", "“unpack” expects ARCHIVE and FOLDER.")},
      {{"list"}, 2, "", usage("»list« erwartet ARCHIV.", "“list” expects ARCHIVE.")},
      {{"pack", source_, archive_, "x", "y"},
       2,
       "",
       usage("»pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »x«, »y«.",
             "“pack” expects FOLDER and ARCHIVE; too many operands: “x”, “y”.")},
      // What a shell makes of -m *.txt in a folder with a.txt and b.txt.
      {{"pack", "-m", "a.txt", "b.txt", source_, archive_},
       2,
       "",
       usage("»pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »b.txt«. Die Shell hat wohl "
             "die Maske zu Dateinamen erweitert: Setzen Sie sie in Anführungszeichen, etwa -m "
             "'*.txt'.",
             "“pack” expects FOLDER and ARCHIVE; too many operands: “b.txt”. The shell has "
             "probably expanded the mask into file names: put it in quotes, for example -m "
             "'*.txt'.")},
      {{"pack", source_, archive_, "--mask", "a.txt", "b.txt", "c.txt"},
       2,
       "",
       usage("»pack« erwartet ORDNER und ARCHIV; zu viele Angaben: »b.txt«, »c.txt«. Die Shell "
             "hat wohl die Maske zu Dateinamen erweitert: Setzen Sie sie in Anführungszeichen, "
             "etwa -m '*.txt'.",
             "“pack” expects FOLDER and ARCHIVE; too many operands: “b.txt”, “c.txt”. The shell "
             "has probably expanded the mask into file names: put it in quotes, for example -m "
             "'*.txt'.")},
      {{"-q", "-v", "list", "a"},
       2,
       "",
       usage("Die Optionen »--quiet« und »--verbose« schließen einander aus.",
             "The options “--quiet” and “--verbose” cannot be used together.")},
      {{"unpack", "-k", "--skip-old-files", "a", dest_},
       2,
       "",
       usage("Die Optionen »--keep-old-files« und »--skip-old-files« schließen einander aus.",
             "The options “--keep-old-files” and “--skip-old-files” cannot be used together.")},
      {{"pack", "-k", source_, archive_},
       2,
       "",
       usage("Die Option »--keep-old-files« gilt nur für »unpack«.",
             "The option “--keep-old-files” applies only to “unpack”.")},
      {{"list", "--skip-old-files", "a"},
       2,
       "",
       usage("Die Option »--skip-old-files« gilt nur für »unpack«.",
             "The option “--skip-old-files” applies only to “unpack”.")},
      {{"list", "-p", "a"},
       2,
       "",
       usage("Die Option »--parents« gilt nur für »unpack«.",
             "The option “--parents” applies only to “unpack”.")},
      {{"list", "-m", "*", archive_},
       2,
       "",
       usage("Die Option »--mask« gilt nur für »pack«.",
             "The option “--mask” applies only to “pack”.")},
      {{"list", "fehlt.dat"},
       1,
       "",
       say("ordnerpack-cli: Das Archiv »fehlt.dat« existiert nicht!\n",
           "ordnerpack-cli: The archive “fehlt.dat” does not exist!\n")},
      {{"unpack", "fehlt.dat", dest_},
       1,
       "",
       say("ordnerpack-cli: Das Archiv »fehlt.dat« existiert nicht!\n",
           "ordnerpack-cli: The archive “fehlt.dat” does not exist!\n")},
      {{"list", "quelle"},
       1,
       "",
       say("ordnerpack-cli: »quelle« ist ein Ordner, kein Archiv.\n",
           "ordnerpack-cli: “quelle” is a folder, not an archive.\n")},
      {{"unpack", "quelle/", dest_},
       1,
       "",
       say("ordnerpack-cli: »quelle/« ist ein Ordner, kein Archiv.\n",
           "ordnerpack-cli: “quelle/” is a folder, not an archive.\n")},
      {{"pack", "-m", "*.pdf", "quelle", archive_},
       0,
       say("0 Dateien in Archivdatei " + archive_ + " gepackt!\n",
           "0 files packed into archive " + archive_ + "!\n"),
       say("ordnerpack-cli: Keine Datei in »quelle« passt auf »*.pdf«.\n",
           "ordnerpack-cli: No file in “quelle” matches “*.pdf”.\n")},
      {{"-v", "pack", "-m", "*.txt", source_, archive_},
       0,
       say("a.txt\n1 Dateien in Archivdatei " + archive_ + " gepackt!\n",
           "a.txt\n1 file packed into archive " + archive_ + "!\n"),
       ""},
      {{"list", "-v", "--", "-seltsam.dat"},
       0,
       say("3\ta.txt\n1 Datei, 3 Bytes\n", "3\ta.txt\n1 file, 3 bytes\n"),
       ""},
      {{"list", "--", "-seltsam.dat", "A.TXT"}, 0, "3\ta.txt\n", ""},
      {{"list", "--", "-seltsam.dat", "*.doc", "?.txt", "fehlt.txt"},
       1,
       "3\ta.txt\n",
       say("ordnerpack-cli: »*.doc« ist nicht im Archiv.\n"
           "ordnerpack-cli: »fehlt.txt« ist nicht im Archiv.\n",
           "ordnerpack-cli: “*.doc” is not in the archive.\n"
           "ordnerpack-cli: “fehlt.txt” is not in the archive.\n")},
      {{"list", "-v", "--", "-seltsam.dat", "x"},
       1,
       say("0 Dateien, 0 Bytes\n", "0 files, 0 bytes\n"),
       say("ordnerpack-cli: »x« ist nicht im Archiv.\n",
           "ordnerpack-cli: “x” is not in the archive.\n")},
      // dest_ holds a.txt from the unpack above.
      {{"unpack", "-k", "--", "-seltsam.dat", dest_},
       1,
       unpacked_none,
       say("ordnerpack-cli: Die Datei »a.txt« gibt es in »" + dest_ +
               "« schon; sie bleibt, wie sie ist.\n",
           "ordnerpack-cli: The file “a.txt” already exists in “" + dest_ +
               "” and was left unchanged.\n")},
      {{"unpack", "--skip-old-files", "--", "-seltsam.dat", dest_}, 0, unpacked_none, ""},
      {{"unpack", "--", "-seltsam.dat", dest_, "*.doc"},
       1,
       unpacked_none,
       say("ordnerpack-cli: »*.doc« ist nicht im Archiv.\n",
           "ordnerpack-cli: “*.doc” is not in the archive.\n")},
      {{"-v", "unpack", "--", "-seltsam.dat", dest_, "a*"},
       0,
       say("a.txt\n1 Dateien nach " + dest_ + " extrahiert!\n",
           "a.txt\n1 file extracted to " + dest_ + "!\n"),
       ""},
      {{"unpack", "--", "-seltsam.dat", deep},
       1,
       "",
       say("ordnerpack-cli: Der Zielordner »" + deep + "« existiert nicht.\n",
           "ordnerpack-cli: The destination folder “" + deep + "” does not exist.\n")},
      {{"-q", "unpack", "--parents", "--", "-seltsam.dat", deep}, 0, "", ""},
  };
  ChildOptions in_tmp;
  // Lets the cases use short relative names such as "fehlt.dat" and "quelle/". The messages are
  // expected to quote the path just as it was given, including the trailing slash.
  in_tmp.working_folder = tmp_.path();
  in_tmp.locale = language.locale;
  in_tmp.language = language.language_variable;
  for (const auto& c : cases) {
    std::string title;
    // Joins the arguments into the trace, since the failing case could not be told from the line
    // number of the check alone.
    for (const auto& a : c.args) title += a + " ";
    SCOPED_TRACE(title);
    const CliRun run = Cli(c.args, in_tmp);
    EXPECT_EQ(run.end.exit_code, c.exit_code);
    // "…" takes three bytes in UTF-8, hence the 3. The size is tested first because size() is
    // unsigned: for an empty text size() - 3 would wrap to a huge position and compare would
    // throw.
    if (c.out.size() >= 3 && c.out.compare(c.out.size() - 3, 3, "…") == 0) {
      // For "Usage:\n…", which has 10 bytes, this leaves the 7 bytes of "Usage:\n" to be compared.
      const std::string start = c.out.substr(0, c.out.size() - 3);
      // substr cuts at the end of the text without throwing, so an output shorter than `start`
      // simply compares unequal.
      EXPECT_EQ(run.out.substr(0, start.size()), start);
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, c.err);
    // Also run for the successful calls, where standard error is mostly empty and the check passes
    // without looking at a line.
    EXPECT_TRUE(EveryLineStartsWithTheProgramName(run.err));
  }
  // The state after the whole sequence: unpacks that overwrote, kept or skipped a.txt have left it
  // with the archive's content, and no call has put a second file into dest_.
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
  EXPECT_EQ(FolderNames(dest_), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadFile(deep + "/a.txt"), "abc");
}

// Thirteen entries d10 to d22, of which the first twelve exist beforehand. One file is therefore
// extracted, ten kept names are listed and the remaining two are only counted.
TEST_F(CliConventionsTest, KeptFilesAreNamedInOneMessageAtTheEnd) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string shown;
  for (int i = 0; i < 13; ++i) {
    // Starting at 10 gives every name two digits, so the order in the archive is also the
    // alphabetical order. The expected list of names fits either way.
    const std::string name = "d" + std::to_string(10 + i);
    entries.emplace_back(name, "neu");
    // Leaves out only d22 (i = 12), the one file the first unpack can write.
    if (i < 12) WriteFile(dest_ + "/" + name, "alt");
    // Collects d10 to d19 in the form the message uses, with a comma before each name but the
    // first. The twelfth and eleventh kept names, d21 and d20, fall under "und 2 weitere".
    if (i < 10) shown += std::string(shown.empty() ? "" : ", ") + "»" + name + "«";
  }
  WriteFile(archive_, ArchiveBytes(entries));
  // Keeping existing files counts as a failure with this option, so the exit status is 1 although
  // d22 was extracted.
  const CliRun keep = Cli({"unpack", "--keep-old-files", archive_, dest_});
  EXPECT_EQ(keep.end.exit_code, 1);
  EXPECT_EQ(keep.out, "1 Dateien nach " + dest_ + " extrahiert!\n");
  EXPECT_EQ(keep.err, "ordnerpack-cli: 12 Dateien gibt es in »" + dest_ +
                          "« schon; sie bleiben, wie sie sind: " + shown + " … und 2 weitere.\n");
  // The two ends of the list: the first old file is untouched, and the one new file has the
  // archive's content.
  EXPECT_EQ(ReadFile(dest_ + "/d10"), "alt");
  EXPECT_EQ(ReadFile(dest_ + "/d22"), "neu");
  // The run before has created d22, so now all thirteen files exist. Skipping them is no failure:
  // the status is 0 and nothing is said.
  const CliRun skip = Cli({"-q", "unpack", "--skip-old-files", archive_, dest_});
  EXPECT_EQ(skip.end.exit_code, 0);
  EXPECT_EQ(skip.err, "");
  EXPECT_EQ(ReadFile(dest_ + "/d21"), "alt");
}

// With "-" the archive itself takes up standard output. The names from -v and the closing count
// must then move to standard error, or they would end up inside the archive.
TEST_F(CliConventionsTest, APackToStandardOutputNamesItsFilesOnStandardError) {
  WriteFile(source_ + "/a.txt", "abc");
  const CliRun run = Cli({"-v", "pack", source_, "-"});
  EXPECT_EQ(run.end.exit_code, 0);
  // A comparison of all bytes, so a single character of a message among the archive data would
  // fail here.
  EXPECT_EQ(run.out, ArchiveBytes({{"a.txt", "abc"}}));
  // These lines carry no program name in front: they are the ordinary report sent to the other
  // stream, not error messages.
  EXPECT_EQ(run.err, "a.txt\n1 Dateien in Archivdatei (Standardausgabe) gepackt!\n");
}

// "de_AT_UTF_8_LANGUAGE_en" and the like.
std::string LanguageName(const ::testing::TestParamInfo<Language>& param_info) {
  // GoogleTest accepts only letters, digits and underscores in a parameter's name, and two
  // parameters must not share one.
  const Language& language = param_info.param;
  std::string name = language.locale;
  // Keeps the names distinct where the locale occurs twice: C.UTF-8 alone gives C_UTF_8, and with
  // LANGUAGE=en it gives C_UTF_8_LANGUAGE_en.
  if (*language.language_variable != '\0') {
    name += "_LANGUAGE_" + std::string(language.language_variable);
  }
  for (char& c : name) {
    // isalnum is undefined for negative values other than EOF, and char may be signed, hence the
    // cast. In "de_AT.UTF-8" the dot and the hyphen become underscores.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

// German under C, C.UTF-8, POSIX and German locales, English under English
// ones; LANGUAGE goes first as gettext has it, except under C (and C.UTF-8)
// and POSIX.
INSTANTIATE_TEST_SUITE_P(
    Locales, CliLanguageTest,
    ::testing::Values(Language{"C.UTF-8", "", false}, Language{"de_DE.UTF-8", "", false},
                      Language{"en_US.UTF-8", "", true}, Language{"C", "en", false},
                      Language{"C.UTF-8", "en", false}, Language{"POSIX", "", false},
                      Language{"de_AT.UTF-8", "en", true}, Language{"fr_FR.UTF-8", "", false}),
    LanguageName);

// Gathers the output of many calls in two English settings and searches it once. The exit statuses
// are not looked at, since several of the calls are meant to fail.
TEST_F(CliConventionsTest, NoGermanWordReachesAnEnglishUser) {
  WriteFile(source_ + "/a.txt", "abc");
  // Holds both streams of all the runs, so a German word is found no matter where it was printed.
  std::string said;
  // The two ways to get English: from the locale itself, and from LANGUAGE under a German locale.
  for (const Language& language :
       {Language{"en_US.UTF-8", "", true}, Language{"de_AT.UTF-8", "en", true}}) {
    ChildOptions options;
    options.locale = language.locale;
    options.language = language.language_variable;
    // The pack has to come before the unpack and the list, which read the archive it writes. The
    // last four calls draw out error messages: a mask with a slash, a missing destination, a
    // missing archive and an unpack from standard input.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"--version"},
                                               {"pack", source_, archive_},
                                               {"unpack", archive_, dest_},
                                               {"list", archive_},
                                               {"pack", "-m", "a/b", source_, archive_},
                                               {"unpack", archive_, tmp_ / "nirgends"},
                                               {"list", tmp_ / "nirgends.dat"},
                                               {"unpack", "-", dest_}}) {
      const CliRun run = Cli(args, options);
      said += run.out + run.err;
    }
  }
  // The word boundaries keep "Archiv" from matching the English "Archive", and "ARCHIV" from
  // matching "ARCHIVE". Umlauts and guillemets are searched without boundaries. The messages quote
  // the operands, so a word added here must not occur in a path used above: "nirgends", for one,
  // would be found.
  const std::regex german(
      "\\b(Datei|Dateien|Archiv|Archivdatei|Ordner|ORDNER|ARCHIV|MASKE|Aufruf|nicht|Lizenz|wird)"
      "\\b|ä|ö|ü|ß|»|«");
  EXPECT_FALSE(std::regex_search(said, german)) << said;
}

// Runs with the fixture's default options, under which the texts are the German originals, as
// MASKE in the expected list shows.
TEST_F(CliConventionsTest, HelpAndVersionSayWhatTheyShould) {
  const CliRun help = Cli({"--help"});
  // The spaces around "  --  " make it find the entry for the bare double dash. Without them it
  // would be found in any long option, such as --quiet.
  for (const char* text :
       {"-q, --quiet", "-V, --version", "-m, --mask=MASKE", "  --  ",
        "\"-\" steht für die Standardausgabe", "Exit-Status", "-k, --keep-old-files",
        "--skip-old-files", "-p, --parents", "-v, --verbose", "[NAME|MASKE]..."}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const CliRun version = Cli({"--version"});
  EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos);
  // GNU's form: the program and version, then the copyright line.
  EXPECT_EQ(version.out.rfind(std::string("ordnerpack-cli ") + ORDNERPACK_VERSION +
                                  "\nCopyright (C) 2026 Ordnerpack-Projekt\n",
                              0),
            0u)
      << version.out;
}

// The standard streams must be a real terminal here, so the program is run inside script(1)
// instead of through Cli().
TEST_F(CliConventionsTest, ArchivesAreNeitherWrittenToNorReadFromATerminal) {
  WriteFile(source_ + "/a.txt", "abc");
  // The arguments are pasted unquoted into a shell command that itself stands in single quotes.
  // The paths must therefore contain neither spaces nor quotes.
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
    // The typescript goes to /dev/null, while what the program prints on its terminal comes out of
    // script's standard output and is kept in "tty".
    const std::string script = testing::InLocale() + "script -qec '" + command + "' /dev/null >" +
                               (io_ / "tty") + " 2>&1 </dev/null";
    // script's -e hands on the status of the shell command, and that is the status of the final
    // echo. So 0 only says that the run took place; the program's own status is in the file
    // "status".
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadFile(io_ / "status"), "2\n");
    // A search and not a comparison: the terminal turns each newline into a carriage return and a
    // newline, and the file may hold more than this one message. The expected texts therefore
    // contain no newline.
    EXPECT_NE(ReadFile(io_ / "tty").find(message), std::string::npos) << ReadFile(io_ / "tty");
  }
  EXPECT_TRUE(FolderNames(dest_).empty());
}

// Runs `pack SOURCE -` into a pipe and `unpack - DEST` from it.
struct PipeEnds {
  // How each of the two processes ended, including the peak memory that the test with the large
  // file checks.
  ChildEnd pack, unpack;
  std::string pack_err, unpack_err;
};

// Both children must be running before either is waited for. Opening a FIFO for reading or writing
// blocks until the other end is opened, and the packer cannot finish while the pipe is full and
// nobody reads.
PipeEnds PackThroughAPipe(const TempFolder& io, const std::string& source,
                          const std::string& dest) {
  // A FIFO of the same name may be left from an earlier call with the same folder, and mkfifo
  // fails on an existing path. It is therefore removed first.
  const std::string fifo = io / "rohr";
  ::unlink(fifo.c_str());
  // EXPECT and not ASSERT: the fatal form returns without a value, which a function with a result
  // does not allow.
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ChildOptions packer;
  packer.stdout_path = fifo;
  packer.stderr_path = io / "pack-err";
  ChildOptions unpacker;
  unpacker.stdin_path = fifo;
  unpacker.stdout_path = io / "unpack-out";
  unpacker.stderr_path = io / "unpack-err";
  // With -q, since the count of a pack to standard output would go to standard error. This way
  // pack_err holds only what went wrong.
  const pid_t pack = testing::StartChild({ORDNERPACK_CLI, "-q", "pack", source, "-"}, packer);
  // Without -q, so that the count lands in "unpack-out", where the caller can check it.
  const pid_t unpack = testing::StartChild({ORDNERPACK_CLI, "unpack", "-", dest}, unpacker);
  PipeEnds ends;
  // Waiting for the packer first cannot hang on a failed unpacker: when that one ends, its end of
  // the pipe closes and the packer's next write fails.
  ends.pack = testing::WaitChild(pack);
  ends.unpack = testing::WaitChild(unpack);
  ends.pack_err = ReadFile(io / "pack-err");
  ends.unpack_err = ReadFile(io / "unpack-err");
  return ends;
}

// Covers a name outside ASCII, an empty file and one larger than the 64 KiB a Linux pipe holds by
// default, so the two processes have to take turns.
TEST_F(CliConventionsTest, AnArchiveRoundTripsThroughAPipe) {
  WriteFile(source_ + "/Größe.txt", "12345");
  WriteFile(source_ + "/leer", "");
  std::string binary(200000, '\0');
  // The pattern is 0, 131, 11, 142 and so on, and repeats only after 251 bytes. As 251 is odd and
  // prime, a block lost or repeated at a power of two shifts the pattern and shows in the
  // comparison.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 % 251);
  WriteFile(source_ + "/gross.bin", binary);
  const PipeEnds ends = PackThroughAPipe(io_, source_, dest_);
  EXPECT_EQ(ends.pack.exit_code, 0) << ends.pack_err;
  EXPECT_EQ(ends.unpack.exit_code, 0) << ends.unpack_err;
  EXPECT_EQ(ReadFile(io_ / "unpack-out"), "3 Dateien nach " + dest_ + " extrahiert!\n");
  // Compares the names first, so a missing or an extra file is reported as such. The loop below
  // then compares the contents.
  EXPECT_EQ(FolderNames(dest_), FolderNames(source_));
  for (const auto& name : FolderNames(source_)) {
    EXPECT_EQ(ReadFile(dest_ + "/" + name), ReadFile(source_ + "/" + name)) << name;
  }
}

// The peak memory a run through a pipe may take. AddressSanitizer's shadow
// and its allocator's caches come on top of the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kLittleMemoryKib = 24 * 1024;
#else
// 16384 KiB is a 64th of the gibibyte that passes through the pipe, so a process that held the
// file in memory would miss the limit by far.
constexpr long kLittleMemoryKib = 16 * 1024;
#endif

TEST_F(CliConventionsTest, AGibibytePassesThroughAPipeInLittleMemory) {
  // 1073741824 bytes, about half of 2147483647, the largest size that the signed 32-bit length in
  // an archive entry can state.
  constexpr off_t kGiB = 1LL << 30;
  const std::string big = source_ + "/gross.bin";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kGiB), 0);  // sparse: reading it costs no disk
    // The first bytes, a place just past the middle that is no multiple of a block size, and the
    // last five bytes. The last mark ends exactly at the end of the file, so the size stays at one
    // gibibyte.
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
  // Checked apart from the marks, which would not show bytes added after the end.
  EXPECT_EQ(st.st_size, kGiB);
  const int fd = ::open(copy.c_str(), O_RDONLY);
  for (const off_t at : {off_t{0}, kGiB / 2 + 3, kGiB - 5}) {
    // Five bytes are read into six zeroed ones, so the last stays zero and ends the string for
    // EXPECT_STREQ.
    char mark[6] = {};
    EXPECT_EQ(::pread(fd, mark, 5, at), 5);
    EXPECT_STREQ(mark, "Marke") << at;
  }
  ::close(fd);
  // Both sides are measured, as either of them could collect the data instead of passing it on.
  EXPECT_LE(ends.pack.peak_rss_kib, kLittleMemoryKib);
  EXPECT_LE(ends.unpack.peak_rss_kib, kLittleMemoryKib);
}

// Feeds broken archives to both reading commands through a pipe, where the size of the data cannot
// be known in advance. A number read from the archive must not lead to a matching allocation.
TEST_F(CliConventionsTest, ADamagedArchiveOnAPipeFailsCleanlyInLittleMemory) {
  struct Case {
    const char* title;
    std::string bytes;
    // Only a part of the message: the check searches for it and does not compare the whole text.
    std::string damage;
  };
  // An archive is a 32-bit count, then for each entry a 16-bit name length, the name, a 32-bit
  // size and the content. The last case has 4 + 2 + 1 + 4 + 4 = 15 bytes but claims 2147483647
  // bytes of content. The first needs its explicit length 2, because a plain literal would end at
  // the zero byte.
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
      // Opening the FIFO for writing blocks until the child opens it for reading, and Cli()
      // returns only after the child has ended. The writer therefore needs a thread of its own. It
      // refers to `fifo` and `c`, so it must be joined before they go out of scope.
      std::thread writer([&] { WriteFile(fifo, c.bytes); });
      ChildOptions options;
      options.stdin_path = fifo;
      std::vector<std::string> args{command, "-"};
      if (std::string(command) == "unpack") args.push_back(dest_);
      const CliRun run = Cli(args, options);
      writer.join();
      EXPECT_EQ(run.end.exit_code, 1);
      EXPECT_NE(run.err.find(c.damage), std::string::npos) << run.err;
      // Standard input has no path, so the message must give this name in its place.
      EXPECT_NE(run.err.find("»(Standardeingabe)«"), std::string::npos) << run.err;
      EXPECT_LE(run.end.peak_rss_kib, kLittleMemoryKib);
      // Matters for the unpack with the huge claim: its entry "a" has begun and received four
      // bytes, yet no file may remain.
      EXPECT_TRUE(FolderNames(dest_).empty());
    }
  }
}

}  // namespace
}  // namespace ordnerpack
