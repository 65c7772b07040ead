// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

// getopt_long is the C library's (glibc's, and MinGW's on Windows), not a
// call into the system.
#include <getopt.h>

#include "cli/report.h"
#include "platform/text/codepage.h"
#include "platform/text/translate.h"

namespace ordnerpack::cli {
namespace {

constexpr const char* kHelpText = TrNoop(
    // TRANSLATORS: the answer to --help. Command names (pack, unpack, list), options and "-"
    // stay as they are; the upper-case words are the operands.
    "Aufruf:\n"
    "  ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV\n"
    "  ordnerpack-cli [-q|-v] unpack [-k|--skip-old-files] [-p] ARCHIV ORDNER [NAME|MASKE]...\n"
    "  ordnerpack-cli [-v] list ARCHIV [NAME|MASKE]...\n"
    "  ordnerpack-cli -h | --help\n"
    "  ordnerpack-cli -V | --version\n"
    "\n"
    "Packt die Dateien eines Ordners in eine .dat-Archivdatei und entpackt sie wieder.\n"
    "\n"
    "Befehle:\n"
    "  pack    packt alle Dateien von ORDNER, die auf MASKE passen (Vorgabe \"*.*\"),\n"
    "          in die Archivdatei ARCHIV; eine vorhandene Datei wird erst ersetzt,\n"
    "          wenn das neue Archiv vollständig ist.\n"
    "  unpack  schreibt die Einträge von ARCHIV als Dateien in den Ordner ORDNER:\n"
    "          alle, oder nur die, deren Name auf einen NAME oder eine MASKE passt.\n"
    "  list    zeigt Größe (Bytes) und Name jedes Eintrags von ARCHIV (oder nur\n"
    "          der Einträge, die auf einen NAME oder eine MASKE passen).\n"
    "\n"
    "Optionen:\n"
    "  -m, --mask=MASKE      Datei-Maske für pack, mit den Platzhaltern * und ?;\n"
    "                        in Anführungszeichen, damit die Shell sie nicht erweitert\n"
    "  -k, --keep-old-files  unpack lässt vorhandene Dateien, wie sie sind, nennt sie\n"
    "                        am Ende und endet mit Status 1\n"
    "  --skip-old-files      ebenso, aber stillschweigend und mit Status 0\n"
    "  -p, --parents         unpack legt einen fehlenden ORDNER samt Oberordnern an\n"
    "  -v, --verbose         nennt jede fertige Datei; list endet mit der Summe\n"
    "  -q, --quiet           keine Erfolgsmeldung, keine Fortschrittszeile; Fehler\n"
    "                        erscheinen weiter auf stderr\n"
    "  -h, --help            zeigt diese Hilfe\n"
    "  -V, --version         zeigt Version und Lizenz\n"
    "  --                    beendet die Optionen, etwa vor einem Namen, der mit - beginnt\n"
    "\n"
    "Ein NAME oder eine MASKE wählt Einträge wie -m Dateien (* und ?, ohne Rücksicht\n"
    "auf Groß- und Kleinschreibung); einer, auf den kein Eintrag passt, wird am Ende\n"
    "genannt (Status 1).\n"
    "\n"
    "Ein ARCHIV \"-\" steht für die Standardausgabe (pack) oder die Standardeingabe\n"
    "(unpack, list), zum Beispiel: ordnerpack-cli pack ORDNER - | ordnerpack-cli unpack - ZIEL\n"
    "\n"
    "Auf einem Terminal zeigt eine Fortschrittszeile auf stderr Bytes, Anteil, Tempo und\n"
    "Restzeit. In einer Pipe zeichnet sie nur die lesende Seite: pack nicht, wenn das\n"
    "Archiv in eine Pipe geht.\n"
    "\n"
    "Steuerzeichen und der Backslash in Namen erscheinen maskiert: \\\\, \\a, \\b, \\t, \\n,\n"
    "\\v, \\f, \\r, alle übrigen als \\ooo (drei Oktalziffern je Byte).\n"
    "\n"
    "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem Aufruf.\n");

constexpr int kSkipOldFiles = 1000;

}  // namespace

const char* HelpText() { return Tr(kHelpText); }

int ReportUsage(const std::string& problem) {
  PrintError(problem);
  PrintError(Tr(
      // TRANSLATORS: the short usage after a wrong call; only the upper-case operands are
      // words.
      "Aufruf: ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV | unpack [-k|--skip-old-files] "
      "[-p] ARCHIV ORDNER [NAME|MASKE]... | list ARCHIV [NAME|MASKE]..."));
  PrintError(Tr("Mehr dazu mit »ordnerpack-cli --help«."));
  return kUsage;
}

Options ParseOptions(int argc, char** argv) {
  static const option kLongOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"quiet", no_argument, nullptr, 'q'},
      {"verbose", no_argument, nullptr, 'v'},
      {"mask", required_argument, nullptr, 'm'},
      {"keep-old-files", no_argument, nullptr, 'k'},
      {"skip-old-files", no_argument, nullptr, kSkipOldFiles},
      {"parents", no_argument, nullptr, 'p'},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  bool keep = false;
  bool skip = false;
  // Whether the operands now come right after a mask's value.
  bool after_mask = false;
  opterr = 0;  // the messages below are the program's own
  // The leading "-" hands every operand back in its place, as code 1, so
  // that the words after a mask's value are seen where the shell put them.
  for (;;) {
    const int c = getopt_long(argc, argv, "-:hVqvm:kp", kLongOptions, nullptr);
    if (c == -1) break;
    if (c == 1) {
      options.operands.emplace_back(optarg);
      if (optarg[0] == '-') after_mask = false;  // "-", the standard stream
      if (after_mask) options.after_mask.emplace_back(optarg);
      continue;
    }
    after_mask = false;
    switch (c) {
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'v':
        options.verbose = true;
        break;
      case 'm':
        options.mask = optarg;
        options.mask_given = true;
        options.after_mask.clear();  // the last mask counts
        after_mask = true;
        break;
      case 'k':
        keep = true;
        options.old_files = OldFiles::kKeepAndSay;
        break;
      case kSkipOldFiles:
        skip = true;
        options.old_files = OldFiles::kSkipSilently;
        break;
      case 'p':
        options.parents = true;
        break;
      case ':':
        // TRANSLATORS: %1 is an option such as --mask.
        throw UsageError(
            Format(Tr("Die Option »%1« braucht einen Wert."), {DisplayName(argv[optind - 1])}));
      default:
        throw UsageError(
            // TRANSLATORS: %1 is the option as given, such as -x or --packen.
            Format(Tr("Unbekannte Option »%1«."),
                   {DisplayName(optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                            : std::string(argv[optind - 1]))}));
    }
  }
  if (options.quiet && options.verbose) {
    throw UsageError(Tr("Die Optionen »--quiet« und »--verbose« schließen einander aus."));
  }
  if (keep && skip) {
    throw UsageError(
        Tr("Die Optionen »--keep-old-files« und »--skip-old-files« schließen einander aus."));
  }
  // What follows "--".
  options.operands.insert(options.operands.end(), argv + optind, argv + argc);
  return options;
}

void ExpectOperands(const std::vector<std::string>& args, std::size_t least, const char* what) {
  if (args.size() < least) {
    throw UsageError(
        // TRANSLATORS: %1 is a command (pack, unpack, list), %2 its operands, such as "ORDNER
        // und ARCHIV".
        Format(Tr("»%1« erwartet %2."), {args[0], Tr(what)}));
  }
}

void ExpectNotEmpty(const std::string& operand, const char* name) {
  if (operand.empty()) {
    throw UsageError(Format(
        // TRANSLATORS: %1 is an operand name, such as ORDNER or ARCHIV.
        Tr("Das Argument %1 ist leer; ein leerer Pfad wird nicht als Wurzelordner »/« "
           "genommen."),
        {Tr(name)}));
  }
}

}  // namespace ordnerpack::cli
