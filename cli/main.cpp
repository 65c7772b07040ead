// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack-cli: the archive engine on the command line.
//   ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV
//   ordnerpack-cli [-q|-v] unpack [-k|--skip-old-files] [-p] ARCHIV ORDNER [NAME|MASKE]...
//   ordnerpack-cli [-v] list ARCHIV [NAME|MASKE]...
// Options may stand anywhere ("--" ends them); "-" as ARCHIV is standard
// output (pack) or standard input (unpack, list). Exit 0 on success, 1 on a
// failure, 2 on wrong usage; a stop signal ends the run cleanly and then the
// program with the signal's own status.
#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "archive/messages.h"
#include "archive/pack.h"
#include "archive/reader.h"
#include "archive/selection.h"
#include "archive/unpack.h"
#include "ordnerpack/version.h"
#include "platform/files/codepage.h"
#include "platform/files/console.h"
#include "platform/files/error.h"
#include "platform/files/file_handle.h"
#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/files/standard_streams.h"
#include "platform/files/stop_signals.h"
#include "platform/files/translate.h"

namespace {

using ordnerpack::StandardStream;
using ordnerpack::WriteText;

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr const char* kProgram = "ordnerpack-cli";
constexpr const char* kStandardStream = "-";
// TRANSLATORS: shown in messages in place of a file name for the standard output.
constexpr const char* kStandardOutputShown = ordnerpack::TrNoop("(Standardausgabe)");
// TRANSLATORS: shown in messages in place of a file name for the standard input.
constexpr const char* kStandardInputShown = ordnerpack::TrNoop("(Standardeingabe)");

constexpr const char* kHelpText = ordnerpack::TrNoop(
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

// A wrong call: says what is wrong; exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void PrintError(const std::string& text) {
  WriteText(StandardStream::kError, std::string(kProgram) + ": " + text + "\n");
}

int ReportUsage(const std::string& problem) {
  PrintError(problem);
  PrintError(ordnerpack::Tr(
      // TRANSLATORS: the short usage after a wrong call; only the upper-case operands are
      // words.
      "Aufruf: ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV | unpack [-k|--skip-old-files] "
      "[-p] ARCHIV ORDNER [NAME|MASKE]... | list ARCHIV [NAME|MASKE]..."));
  PrintError(ordnerpack::Tr("Mehr dazu mit »ordnerpack-cli --help«."));
  return kUsage;
}

std::string JoinQuoted(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += ordnerpack::Quoted(ordnerpack::DisplayName(name));
  }
  return joined;
}

// "1 Byte", "512 Bytes", "1,5 KiB", "12,3 MiB", "1,50 GiB": two or three
// significant digits, the language's decimal sign (a German comma).
std::string ByteText(std::int64_t bytes) {
  if (bytes < 1024) {
    // TRANSLATORS: a size in bytes, %1 the number.
    return ordnerpack::Format(
        ordnerpack::TrN("%1 Byte", "%1 Bytes", static_cast<unsigned long>(bytes)),
        {std::to_string(bytes)});
  }
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text,
                value < 10    ? "%.2f %s"
                : value < 100 ? "%.1f %s"
                              : "%.0f %s",
                value, kUnits[unit]);
  std::string result = text;
  // TRANSLATORS: the decimal sign in sizes such as "1,50 GiB".
  std::replace(result.begin(), result.end(), '.', *ordnerpack::Tr(","));
  return result;
}

// "14 s", "2 min 05 s", "1 h 02 min".
std::string DurationText(std::int64_t seconds) {
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(seconds));
  } else if (seconds < 3600) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60));
  }
  return text;
}

using ordnerpack::CoarseNow;

// What a run shows on the terminal: a progress line on stderr, redrawn at
// most ten times a second and once at the end; with -v each finished file on
// its own line. A stop signal stops the run.
class ConsoleProgress : public ordnerpack::Progress {
 public:
  static constexpr std::int64_t kRedrawEvery = 100000000;  // ns
  static constexpr std::size_t kKeptShown = 10;

  // `draws`: the progress line is shown; `names_to`: where -v names files
  // (none without -v).
  ConsoleProgress(bool draws, std::optional<StandardStream> names_to)
      : draws_(draws && ordnerpack::IsTerminal(StandardStream::kError)), names_to_(names_to) {
    if (draws_) start_ = last_draw_ = CoarseNow();
  }
  ~ConsoleProgress() override { EndProgressLine(); }
  ConsoleProgress(const ConsoleProgress&) = delete;
  ConsoleProgress& operator=(const ConsoleProgress&) = delete;

  void Starting(std::int32_t files) override { files_total_ = files; }
  void FileDone(std::int32_t done, std::int32_t total) override {
    files_done_ = done;
    files_total_ = total;
  }
  bool WantsByteTotal() const override { return draws_; }
  void BytesDone(std::int64_t done, std::int64_t total) override {
    bytes_done_ = done;
    bytes_total_ = total;
    if (!draws_) return;
    const std::int64_t now = CoarseNow();
    if (now - last_draw_ < kRedrawEvery) return;
    last_draw_ = now;
    Draw(now, false);
  }
  void FileNamed(const std::string& name) override {
    if (!names_to_) return;
    ClearProgressLine();
    WriteText(*names_to_, ordnerpack::DisplayName(name) + "\n");
  }
  void FileKept(const std::string& name) override {
    if (kept_shown_.size() < kKeptShown) kept_shown_.push_back(name);
  }
  void Yield() override {}
  bool StopRequested() override { return ordnerpack::StopSignalReceived() != 0; }

  // The last state of the line, then the line is closed.
  void Finish() {
    if (draws_) Draw(CoarseNow(), true);
    EndProgressLine();
  }
  void EndProgressLine() {
    if (line_open_) WriteText(StandardStream::kError, "\n");
    line_open_ = false;
  }
  const std::vector<std::string>& kept_shown() const { return kept_shown_; }

 private:
  // While the run goes on, the file in work is named; at the end, the last.
  void Draw(std::int64_t now, bool at_end) {
    const std::int32_t file = at_end ? files_done_ : std::min(files_done_ + 1, files_total_);
    std::string line = ordnerpack::Format(
        // TRANSLATORS: the start of the progress line: %1 is the file in work, %2 the number
        // of files, %3 the bytes done, such as "1,20 GiB".
        ordnerpack::Tr("Datei %1 von %2: %3"),
        {std::to_string(file), std::to_string(files_total_), ByteText(bytes_done_)});
    const bool total_known = bytes_total_ >= 0;
    if (total_known) {
      line = ordnerpack::Format(
          // TRANSLATORS: %1 is the progress line so far ("Datei 3 von 4: 1,20 GiB"), %2 the
          // total, such as "6,00 GiB", %3 the share done in per cent.
          ordnerpack::Tr("%1 von %2 (%3 %)"),
          {line, ByteText(bytes_total_),
           std::to_string(bytes_total_ > 0 ? bytes_done_ * 100 / bytes_total_ : 100)});
    }
    const double seconds = static_cast<double>(now - start_) / 1e9;
    if (seconds > 0 && bytes_done_ > 0) {
      const double rate = static_cast<double>(bytes_done_) / seconds;
      line += ", " + ByteText(static_cast<std::int64_t>(rate)) + "/s";
      if (total_known && bytes_done_ < bytes_total_) {
        const auto left = static_cast<std::int64_t>(
            std::ceil(static_cast<double>(bytes_total_ - bytes_done_) / rate));
        // TRANSLATORS: %1 is the progress line so far, %2 the time left, such as "14 s".
        line = ordnerpack::Format(ordnerpack::Tr("%1, noch %2"), {line, DurationText(left)});
      }
    }
    // Spaces wipe what a longer line before left; no terminal codes needed.
    const std::size_t length = line.size();
    if (length < drawn_length_) line.append(drawn_length_ - length, ' ');
    drawn_length_ = length;
    WriteText(StandardStream::kError, "\r" + line);
    line_open_ = true;
  }
  // Before a name goes to the same terminal: the line is drawn again later.
  void ClearProgressLine() {
    if (!line_open_) return;
    WriteText(StandardStream::kError, "\r" + std::string(drawn_length_, ' ') + "\r");
    line_open_ = false;
    drawn_length_ = 0;
  }

  bool draws_;
  std::optional<StandardStream> names_to_;
  std::int64_t start_ = 0;
  std::int64_t last_draw_ = 0;
  std::int32_t files_done_ = 0;
  std::int32_t files_total_ = 0;
  std::int64_t bytes_done_ = 0;
  std::int64_t bytes_total_ = kUnknownTotal;
  std::size_t drawn_length_ = 0;
  bool line_open_ = false;
  std::vector<std::string> kept_shown_;
};

enum class OldFiles { kReplace, kKeepAndSay, kSkipSilently };

struct Options {
  bool quiet = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
  std::string mask = "*.*";
  bool mask_given = false;
  OldFiles old_files = OldFiles::kReplace;
  bool parents = false;
  std::vector<std::string> operands;  // the command and its operands
  // The words right after the mask's value on the command line, up to the
  // next option: where a shell puts the rest of an unquoted mask.
  std::vector<std::string> after_mask;
};

constexpr int kSkipOldFiles = 1000;

// Marks the words that follow a mask's value (-m M, -qm M, -mM, --mask M,
// --mask=M) before "--"; the last mask counts.
std::vector<std::string> WordsAfterMask(const std::vector<std::string>& args) {
  std::vector<std::string> after;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") break;
    std::size_t next = 0;  // where the words after the value begin
    if (word == "--mask") {
      next = i + 2;
    } else if (word.rfind("--mask=", 0) == 0) {
      next = i + 1;
    } else if (word.size() > 1 && word[0] == '-' && word[1] != '-') {
      const auto m = word.find('m', 1);
      if (m != std::string::npos) next = m + 1 == word.size() ? i + 2 : i + 1;
    }
    if (next == 0) continue;
    after.clear();
    for (std::size_t j = next; j < args.size() && (args[j].empty() || args[j][0] != '-'); ++j) {
      after.push_back(args[j]);
    }
  }
  return after;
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
  // Before getopt moves the operands behind the options.
  options.after_mask = WordsAfterMask(std::vector<std::string>(argv, argv + argc));
  bool keep = false;
  bool skip = false;
  opterr = 0;  // the messages below are the program's own
  for (;;) {
    const int c = ::getopt_long(argc, argv, ":hVqvm:kp", kLongOptions, nullptr);
    if (c == -1) break;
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
        throw UsageError(ordnerpack::Format(ordnerpack::Tr("Die Option »%1« braucht einen Wert."),
                                            {argv[optind - 1]}));
      default:
        throw UsageError(
            // TRANSLATORS: %1 is the option as given, such as -x or --packen.
            ordnerpack::Format(ordnerpack::Tr("Unbekannte Option »%1«."),
                               {optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                            : std::string(argv[optind - 1])}));
    }
  }
  if (options.quiet && options.verbose) {
    throw UsageError(
        ordnerpack::Tr("Die Optionen »--quiet« und »--verbose« schließen einander aus."));
  }
  if (keep && skip) {
    throw UsageError(ordnerpack::Tr(
        "Die Optionen »--keep-old-files« und »--skip-old-files« schließen einander aus."));
  }
  options.operands.assign(argv + optind, argv + argc);
  return options;
}

// The command's operands: at least `least` of them (the command counted).
void ExpectOperands(const std::vector<std::string>& args, std::size_t least, const char* what) {
  if (args.size() < least) {
    throw UsageError(
        // TRANSLATORS: %1 is a command (pack, unpack, list), %2 its operands, such as "ORDNER
        // und ARCHIV".
        ordnerpack::Format(ordnerpack::Tr("»%1« erwartet %2."), {args[0], ordnerpack::Tr(what)}));
  }
}

// pack takes exactly ORDNER and ARCHIV. Words beyond them are named; when
// they follow -m, an unquoted mask is the likely cause.
void ExpectPackOperands(const Options& options) {
  const auto& args = options.operands;
  // TRANSLATORS: the operands of pack, as in the usage line.
  const char* what = ordnerpack::TrNoop("ORDNER und ARCHIV");
  ExpectOperands(args, 3, what);
  if (args.size() == 3) return;
  const auto extra = static_cast<std::ptrdiff_t>(args.size() - 3);
  const auto& after = options.after_mask;
  const bool after_mask = options.mask_given && !after.empty();
  const std::vector<std::string> named =
      after_mask ? std::vector<std::string>(
                       after.begin(),
                       after.begin() + std::min(extra, static_cast<std::ptrdiff_t>(after.size())))
                 : std::vector<std::string>(args.end() - extra, args.end());
  std::string problem = ordnerpack::Format(
      // TRANSLATORS: %1 is pack's operands ("ORDNER und ARCHIV"), %2 the quoted words too many.
      ordnerpack::Tr("»pack« erwartet %1; zu viele Angaben: %2."),
      {ordnerpack::Tr(what), JoinQuoted(named)});
  if (after_mask) {
    problem += " ";
    problem += ordnerpack::Tr(
        "Die Shell hat wohl die Maske zu Dateinamen erweitert: Setzen Sie sie in "
        "Anführungszeichen, etwa -m '*.txt'.");
  }
  throw UsageError(problem);
}

// An empty operand (an unset shell variable) would be read as the root
// folder: a wrong call, never "/".
void ExpectNotEmpty(const std::string& operand, const char* name) {
  if (operand.empty()) {
    throw UsageError(ordnerpack::Format(
        // TRANSLATORS: %1 is an operand name, such as ORDNER or ARCHIV.
        ordnerpack::Tr("Das Argument %1 ist leer; ein leerer Pfad wird nicht als Wurzelordner »/« "
                       "genommen."),
        {ordnerpack::Tr(name)}));
  }
}

// The success line goes to stdout, unless stdout carries the archive.
void PrintSuccess(const Options& options, const std::string& line, bool to_stderr) {
  if (options.quiet) return;
  WriteText(to_stderr ? StandardStream::kError : StandardStream::kOutput, line + "\n");
}

int Pack(const Options& options) {
  ExpectPackOperands(options);
  const auto& args = options.operands;
  const std::string& folder = args[1];
  const std::string& archive = args[2];
  ExpectNotEmpty(folder, ordnerpack::TrNoop("ORDNER"));
  ExpectNotEmpty(archive, ordnerpack::TrNoop("ARCHIV"));
  std::int32_t count = 0;
  const bool to_stdout = archive == kStandardStream;
  // In a pipe the reading side draws: the archive going into one means
  // another program reads it, perhaps an unpack on the same terminal.
  const bool into_pipe =
      to_stdout ? ordnerpack::IsPipe(StandardStream::kOutput) : ordnerpack::PathIsPipe(archive);
  std::optional<StandardStream> names_to;
  if (options.verbose) names_to = to_stdout ? StandardStream::kError : StandardStream::kOutput;
  ConsoleProgress progress(!options.quiet && !into_pipe, names_to);
  if (to_stdout) {
    if (ordnerpack::OutputFile::StandardOutputIsTerminal()) {
      throw UsageError(ordnerpack::Tr(
          "Ein Archiv wird nicht auf ein Terminal geschrieben; leiten Sie die Ausgabe in eine "
          "Datei oder eine Pipe um."));
    }
    const auto out = ordnerpack::OutputFile::StandardOutput(ordnerpack::Tr(kStandardOutputShown));
    count = ordnerpack::SaveFilesToOutput(folder, *out, options.mask, progress);
    out->Commit();
  } else {
    count = ordnerpack::SaveFilesToArchiv(folder, archive, options.mask, progress);
  }
  progress.Finish();
  PrintSuccess(
      options,
      ordnerpack::PackedText(count, to_stdout ? ordnerpack::Tr(kStandardOutputShown) : archive),
      to_stdout);
  if (count == 0 && options.mask_given) {
    PrintError(ordnerpack::Format(
        // TRANSLATORS: %1 is the quoted folder, %2 the quoted mask given with -m.
        ordnerpack::Tr("Keine Datei in %1 passt auf %2."),
        {ordnerpack::Quoted(ordnerpack::DisplayName(folder)),
         ordnerpack::Quoted(ordnerpack::DisplayName(options.mask))}));
  }
  return 0;
}

// An archive from standard input, which must not be a terminal: nobody
// types an archive, and waiting for it would look like a hang.
ordnerpack::InputFile StandardArchiveInput() {
  if (ordnerpack::IsTerminal(StandardStream::kInput)) {
    throw UsageError(ordnerpack::Tr(
        "Ein Archiv wird nicht von einem Terminal gelesen; leiten Sie die Eingabe aus einer Datei "
        "oder einer Pipe um."));
  }
  return ordnerpack::InputFile::StandardInput(ordnerpack::Tr(kStandardInputShown),
                                              ordnerpack::TrNoop("Die Archivdatei"));
}

// The archive to read, with what it is called in messages: a missing path
// and a folder are named as such; any other kind that is no regular file
// says so when opened.
struct OpenedArchive {
  ordnerpack::InputFile in;
  std::string shown;
};

// A FIFO (`<(…)`, mkfifo) or a character device named as ARCHIV is read as
// a stream, as "-" is; a terminal stays refused.
ordnerpack::InputFile ArchiveStreamAt(const std::string& path) {
  auto in = ordnerpack::InputFile::OpenStream(path, ordnerpack::TrNoop("Die Archivdatei"));
  if (in.IsTerminal()) {
    throw UsageError(ordnerpack::Format(
        // TRANSLATORS: %1 is the path given as the archive.
        ordnerpack::Tr("Ein Archiv wird nicht von einem Terminal gelesen; »%1« ist ein Terminal."),
        {ordnerpack::DisplayName(path)}));
  }
  return in;
}

OpenedArchive OpenArchive(const std::string& path) {
  ExpectNotEmpty(path, ordnerpack::TrNoop("ARCHIV"));
  if (path == kStandardStream) {
    return {StandardArchiveInput(), ordnerpack::Tr(kStandardInputShown)};
  }
  const std::string shown = ordnerpack::DisplayName(path);
  if (ordnerpack::IsStream(path)) return {ArchiveStreamAt(path), shown};
  const ordnerpack::PathKind kind = ordnerpack::KindOf(path);
  if (kind == ordnerpack::PathKind::kNothing) {
    throw ordnerpack::Error(
        // TRANSLATORS: %1 is the quoted path of the archive.
        ordnerpack::Format(ordnerpack::Tr("Das Archiv %1 existiert nicht!"),
                           {ordnerpack::Quoted(shown)}));
  }
  if (kind == ordnerpack::PathKind::kFolder) {
    throw ordnerpack::Error(
        // TRANSLATORS: %1 is the quoted path given as the archive.
        ordnerpack::Format(ordnerpack::Tr("%1 ist ein Ordner, kein Archiv."),
                           {ordnerpack::Quoted(shown)}));
  }
  // A socket cannot be opened for reading, and a block device holds no
  // archive file: both are told as what they are not.
  if (kind == ordnerpack::PathKind::kNoFile) {
    throw ordnerpack::Error(ordnerpack::Format(
        // TRANSLATORS: %1 is the quoted path of the archive.
        ordnerpack::Tr(
            "Die Archivdatei %1 kann nicht gelesen werden: Sie ist keine gewöhnliche Datei."),
        {ordnerpack::Quoted(shown)}));
  }
  return {ordnerpack::InputFile::OpenPlain(path, ordnerpack::TrNoop("Die Archivdatei")), shown};
}

// Each operand no entry matched, as an error line; whether there was one.
bool ReportUnmatched(const ordnerpack::EntrySelection& selection) {
  const auto unmatched = selection.Unmatched();
  for (const auto& operand : unmatched) {
    PrintError(ordnerpack::Format(
        // TRANSLATORS: %1 is a quoted NAME or MASK that matched no entry.
        ordnerpack::Tr("%1 ist nicht im Archiv."),
        {ordnerpack::Quoted(ordnerpack::DisplayName(operand))}));
  }
  return !unmatched.empty();
}

// "Die Datei »a.txt« gibt es in »ziel« schon; sie bleibt, wie sie ist." or
// "3 Dateien gibt es in »ziel« schon; sie bleiben, wie sie sind: »a«, »b«, »c«."
std::string KeptText(std::int32_t kept, const std::vector<std::string>& shown,
                     const std::string& folder) {
  const std::string in = ordnerpack::Quoted(ordnerpack::DisplayName(folder));
  if (kept == 1) {
    return ordnerpack::Format(
        // TRANSLATORS: %1 is the quoted file kept, %2 the quoted destination folder.
        ordnerpack::Tr("Die Datei %1 gibt es in %2 schon; sie bleibt, wie sie ist."),
        {JoinQuoted(shown), in});
  }
  std::string text = ordnerpack::Format(
      // TRANSLATORS: %1 is the number of files kept (at least 2), %2 the quoted destination
      // folder, %3 the first of them, quoted and separated by commas.
      ordnerpack::TrN("%1 Dateien gibt es in %2 schon; sie bleiben, wie sie sind: %3",
                      "%1 Dateien gibt es in %2 schon; sie bleiben, wie sie sind: %3",
                      static_cast<unsigned long>(kept)),
      {std::to_string(kept), in, JoinQuoted(shown)});
  if (static_cast<std::size_t>(kept) > shown.size()) {
    text += " " + ordnerpack::Format(
                      // TRANSLATORS: ends a list of names; %1 is the number not shown.
                      ordnerpack::Tr("… und %1 weitere"),
                      {std::to_string(kept - static_cast<std::int32_t>(shown.size()))});
  }
  return text + ".";
}

int Unpack(const Options& options) {
  const auto& args = options.operands;
  // TRANSLATORS: the operands of unpack, as in the usage line.
  ExpectOperands(args, 3, ordnerpack::TrNoop("ARCHIV und ORDNER"));
  const std::string& folder = args[2];
  ExpectNotEmpty(args[1], ordnerpack::TrNoop("ARCHIV"));
  ExpectNotEmpty(folder, ordnerpack::TrNoop("ORDNER"));
  ordnerpack::EntrySelection selection({args.begin() + 3, args.end()});
  OpenedArchive archive = OpenArchive(args[1]);
  ConsoleProgress progress(
      !options.quiet,
      options.verbose ? std::optional<StandardStream>(StandardStream::kOutput) : std::nullopt);
  ordnerpack::ExtractOptions extract;
  extract.existing = options.old_files == OldFiles::kReplace ? ordnerpack::ExistingFiles::kReplace
                                                             : ordnerpack::ExistingFiles::kKeep;
  extract.selection = &selection;
  extract.create_destination = options.parents;
  const ordnerpack::ExtractResult result =
      ordnerpack::ExtractFilesFromInput(archive.in, archive.shown, folder, extract, progress);
  progress.Finish();
  PrintSuccess(options, ordnerpack::UnpackedText(result.written, folder), false);
  ordnerpack::FlushStandardOutput();
  int status = 0;
  if (result.kept > 0 && options.old_files == OldFiles::kKeepAndSay) {
    PrintError(KeptText(result.kept, progress.kept_shown(), folder));
    status = kFailed;
  }
  if (ReportUnmatched(selection)) status = kFailed;
  return status;
}

// "1 Datei, 1 Byte", "2 Dateien, 30 Bytes".
std::string ListTotalText(std::int64_t files, std::int64_t bytes) {
  return ordnerpack::Format(
      // TRANSLATORS: the total line of list -v; %1 is the number of files, %2 their size,
      // such as "30 Bytes".
      ordnerpack::TrN("%1 Datei, %2", "%1 Dateien, %2", static_cast<unsigned long>(files)),
      {std::to_string(files),
       ordnerpack::Format(ordnerpack::TrN("%1 Byte", "%1 Bytes", static_cast<unsigned long>(bytes)),
                          {std::to_string(bytes)})});
}

int List(const Options& options) {
  const auto& args = options.operands;
  // TRANSLATORS: the operand of list, as in the usage line.
  ExpectOperands(args, 2, ordnerpack::TrNoop("ARCHIV"));
  ordnerpack::EntrySelection selection({args.begin() + 2, args.end()});
  OpenedArchive archive = OpenArchive(args[1]);
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  ordnerpack::ListArchiv(archive.in, archive.shown, [&](const ordnerpack::ListedEntry& entry) {
    if (ordnerpack::StopSignalReceived() != 0) ordnerpack::RaiseStopSignalAgain();
    if (!selection.Selects(entry.name)) return;
    WriteText(StandardStream::kOutput,
              std::to_string(entry.size) + "\t" + ordnerpack::DisplayName(entry.name) + "\n");
    ++files;
    bytes += entry.size;
  });
  if (options.verbose) WriteText(StandardStream::kOutput, ListTotalText(files, bytes) + "\n");
  ordnerpack::FlushStandardOutput();
  return ReportUnmatched(selection) ? kFailed : 0;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    WriteText(StandardStream::kOutput, ordnerpack::Tr(kHelpText));
    return 0;
  }
  if (options.version) {
    WriteText(StandardStream::kOutput, std::string(kProgram) + " " + ordnerpack::kVersion + "\n" +
                                           ordnerpack::Tr(ordnerpack::kLicenceText));
    return 0;
  }
  if (options.operands.empty()) {
    throw UsageError(ordnerpack::Tr("Es fehlt ein Befehl: pack, unpack oder list."));
  }
  const std::string& command = options.operands[0];
  if (options.mask_given && command != "pack") {
    throw UsageError(ordnerpack::Tr("Die Option »--mask« gilt nur für »pack«."));
  }
  if (command != "unpack") {
    const char* unpack_only = options.old_files == OldFiles::kKeepAndSay     ? "--keep-old-files"
                              : options.old_files == OldFiles::kSkipSilently ? "--skip-old-files"
                              : options.parents                              ? "--parents"
                                                                             : nullptr;
    if (unpack_only != nullptr) {
      throw UsageError(
          // TRANSLATORS: %1 is an option of unpack, such as --parents.
          ordnerpack::Format(ordnerpack::Tr("Die Option »%1« gilt nur für »unpack«."),
                             {unpack_only}));
    }
  }
  if (command == "pack") return Pack(options);
  if (command == "unpack") return Unpack(options);
  if (command == "list") return List(options);
  throw UsageError(
      // TRANSLATORS: %1 is the command as given.
      ordnerpack::Format(ordnerpack::Tr("Unbekannter Befehl »%1«."),
                         {ordnerpack::DisplayName(command)}));
}

// Output that never reached its file is a failure, not a success: a full
// disk, a closed pipe, /dev/full.
int CloseStandardOutput(int status) {
  int err = 0;
  if (!ordnerpack::CloseStandardOutput(err)) {
    const bool closed = ordnerpack::StandardStreamWasClosed(1);  // standard output
    PrintError(ordnerpack::Format(
        // TRANSLATORS: %1 is the system's reason, such as "Auf dem Datenträger ist kein
        // Speicherplatz mehr frei".
        ordnerpack::Tr("Die Ausgabe kann nicht geschrieben werden: %1."),
        {closed ? std::string(ordnerpack::Tr("Die Standardausgabe ist geschlossen"))
                : ordnerpack::SystemErrorText(err)}));
    return kFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ordnerpack::TakeClosedStandardDescriptors();
  ordnerpack::UseUserLanguage();
  ordnerpack::InstallStopSignals();
  int status = kFailed;
  try {
    // getopt_long reorders the pointers, never the arguments.
    std::vector<std::string> arguments = ordnerpack::CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    status = Run(static_cast<int>(arguments.size()), pointers.data());
  } catch (const UsageError& e) {
    status = ReportUsage(e.what());
  } catch (const ordnerpack::CancelledError& e) {
    if (ordnerpack::StopSignalReceived() == 0) PrintError(e.what());
  } catch (const std::bad_alloc&) {
    PrintError(ordnerpack::Tr("Nicht genügend Arbeitsspeicher."));
  } catch (const std::exception& e) {
    ordnerpack::FlushStandardOutput();
    PrintError(e.what());
  }
  ordnerpack::RaiseStopSignalAgain();
  return CloseStandardOutput(status);
}
