// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack-cli: the archive engine on the command line.
//   ordnerpack-cli [-q] pack [-m MASKE] ORDNER ARCHIV
//   ordnerpack-cli [-q] unpack ARCHIV ORDNER
//   ordnerpack-cli list ARCHIV
// Options may stand anywhere ("--" ends them); "-" as ARCHIV is standard
// output (pack) or standard input (unpack, list). Exit 0 on success, 1 on a
// failure, 2 on wrong usage; a stop signal ends the run cleanly and then the
// program with the signal's own status.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "archive/messages.h"
#include "archive/pack.h"
#include "archive/reader.h"
#include "archive/unpack.h"
#include "ordnerpack/version.h"
#include "platform/files/codepage.h"
#include "platform/files/error.h"
#include "platform/files/file_handle.h"
#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/files/standard_streams.h"
#include "platform/files/stop_signals.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr const char* kProgram = "ordnerpack-cli";
constexpr const char* kStandardStream = "-";
constexpr const char* kStandardOutputShown = "(Standardausgabe)";
constexpr const char* kStandardInputShown = "(Standardeingabe)";

const char kHelpText[] =
    "Aufruf:\n"
    "  ordnerpack-cli [-q] pack [-m MASKE] ORDNER ARCHIV\n"
    "  ordnerpack-cli [-q] unpack ARCHIV ORDNER\n"
    "  ordnerpack-cli list ARCHIV\n"
    "  ordnerpack-cli -h | --help\n"
    "  ordnerpack-cli -V | --version\n"
    "\n"
    "Packt die Dateien eines Ordners in eine .dat-Archivdatei und entpackt sie wieder.\n"
    "\n"
    "Befehle:\n"
    "  pack    packt alle Dateien von ORDNER, die auf MASKE passen (Vorgabe \"*.*\"),\n"
    "          in die Archivdatei ARCHIV; eine vorhandene Datei wird erst ersetzt,\n"
    "          wenn das neue Archiv vollständig ist.\n"
    "  unpack  schreibt alle Einträge von ARCHIV als Dateien in den Ordner ORDNER.\n"
    "  list    zeigt Größe (Bytes) und Name jedes Eintrags von ARCHIV.\n"
    "\n"
    "Optionen:\n"
    "  -m, --mask=MASKE  Datei-Maske für pack, mit den Platzhaltern * und ?\n"
    "  -q, --quiet       keine Erfolgsmeldung; Fehler erscheinen weiter auf stderr\n"
    "  -h, --help        zeigt diese Hilfe\n"
    "  -V, --version     zeigt Version und Lizenz\n"
    "  --                beendet die Optionen, etwa vor einem Namen, der mit - beginnt\n"
    "\n"
    "Ein ARCHIV \"-\" steht für die Standardausgabe (pack) oder die Standardeingabe\n"
    "(unpack, list), zum Beispiel: ordnerpack-cli pack ORDNER - | ordnerpack-cli unpack - ZIEL\n"
    "\n"
    "Steuerzeichen und der Backslash in Namen erscheinen maskiert: \\\\, \\a, \\b, \\t, \\n,\n"
    "\\v, \\f, \\r, alle übrigen als \\ooo (drei Oktalziffern je Byte).\n"
    "\n"
    "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem Aufruf.\n";

// A wrong call: says what is wrong; exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void PrintError(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
}

int ReportUsage(const std::string& problem) {
  PrintError(problem);
  PrintError(
      "Aufruf: ordnerpack-cli [-q] pack [-m MASKE] ORDNER ARCHIV | unpack ARCHIV ORDNER | list "
      "ARCHIV");
  PrintError("Mehr dazu mit »ordnerpack-cli --help«.");
  return kUsage;
}

// Progress on a terminal: one line on stderr, rewritten after each file. A
// stop signal stops the run.
class ConsoleProgress : public ordnerpack::Progress {
 public:
  ConsoleProgress() : show_progress_(::isatty(STDERR_FILENO) == 1) {}
  ~ConsoleProgress() override { EndProgressLine(); }
  ConsoleProgress(const ConsoleProgress&) = delete;
  ConsoleProgress& operator=(const ConsoleProgress&) = delete;

  void FileDone(std::int32_t done, std::int32_t total) override {
    if (!show_progress_) return;
    std::fprintf(stderr, "\rDatei %d von %d (%d %%)", done, total,
                 ordnerpack::ProgressPercent(done, total));
    std::fflush(stderr);
    line_open_ = true;
  }
  void Yield() override {}
  bool StopRequested() override { return ordnerpack::StopSignalReceived() != 0; }
  void EndProgressLine() {
    if (line_open_) std::fputs("\n", stderr);
    line_open_ = false;
  }

 private:
  bool show_progress_;
  bool line_open_ = false;
};

struct Options {
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::string mask = "*.*";
  bool mask_given = false;
  std::vector<std::string> operands;  // the command and its operands
};

Options ParseOptions(int argc, char** argv) {
  static const option kLongOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"quiet", no_argument, nullptr, 'q'},
      {"mask", required_argument, nullptr, 'm'},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  opterr = 0;  // the messages below are German
  for (;;) {
    const int c = ::getopt_long(argc, argv, ":hVqm:", kLongOptions, nullptr);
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
      case 'm':
        options.mask = optarg;
        options.mask_given = true;
        break;
      case ':':
        throw UsageError("Die Option »" + std::string(argv[optind - 1]) + "« braucht einen Wert.");
      default:
        throw UsageError(
            optopt != 0 ? "Unbekannte Option »-" + std::string(1, static_cast<char>(optopt)) + "«."
                        : "Unbekannte Option »" + std::string(argv[optind - 1]) + "«.");
    }
  }
  options.operands.assign(argv + optind, argv + argc);
  return options;
}

void ExpectOperands(const std::vector<std::string>& args, std::size_t count, const char* what) {
  if (args.size() != count) {
    throw UsageError("»" + args[0] + "« erwartet " + what + ".");
  }
}

// An empty operand (an unset shell variable) would be read as the root
// folder: a wrong call, never "/".
void ExpectNotEmpty(const std::string& operand, const char* name) {
  if (operand.empty()) {
    throw UsageError(std::string("Das Argument ") + name +
                     " ist leer; ein leerer Pfad wird nicht als Wurzelordner »/« genommen.");
  }
}

// The success line goes to stdout, unless stdout carries the archive.
void PrintSuccess(const Options& options, const std::string& line, bool to_stderr) {
  if (options.quiet) return;
  std::fprintf(to_stderr ? stderr : stdout, "%s\n", line.c_str());
}

int Pack(const Options& options) {
  const auto& args = options.operands;
  ExpectOperands(args, 3, "ORDNER und ARCHIV");
  const std::string& folder = args[1];
  const std::string& archive = args[2];
  ExpectNotEmpty(folder, "ORDNER");
  ExpectNotEmpty(archive, "ARCHIV");
  ConsoleProgress progress;
  std::int32_t count = 0;
  const bool to_stdout = archive == kStandardStream;
  if (to_stdout) {
    if (ordnerpack::OutputFile::StandardOutputIsTerminal()) {
      throw UsageError(
          "Ein Archiv wird nicht auf ein Terminal geschrieben; leiten Sie die Ausgabe in eine "
          "Datei oder eine Pipe um.");
    }
    const auto out = ordnerpack::OutputFile::StandardOutput(kStandardOutputShown);
    count = ordnerpack::SaveFilesToOutput(folder, *out, options.mask, progress);
    out->Commit();
  } else {
    count = ordnerpack::SaveFilesToArchiv(folder, archive, options.mask, progress);
  }
  progress.EndProgressLine();
  PrintSuccess(options, ordnerpack::PackedText(count, to_stdout ? kStandardOutputShown : archive),
               to_stdout);
  return 0;
}

// An archive from standard input, which must not be a terminal: nobody
// types an archive, and waiting for it would look like a hang.
ordnerpack::InputFile StandardArchiveInput() {
  if (::isatty(STDIN_FILENO) == 1) {
    throw UsageError(
        "Ein Archiv wird nicht von einem Terminal gelesen; leiten Sie die Eingabe aus einer Datei "
        "oder einer Pipe um.");
  }
  return ordnerpack::InputFile::StandardInput(kStandardInputShown, "Die Archivdatei");
}

// A FIFO (`<(…)`, mkfifo) or a character device named as ARCHIV is read as
// a stream, as "-" is; a terminal stays refused.
std::optional<ordnerpack::InputFile> ArchiveStreamAt(const std::string& path) {
  if (!ordnerpack::IsStream(path)) return std::nullopt;
  auto in = ordnerpack::InputFile::OpenStream(path, "Die Archivdatei");
  if (::isatty(in.fd()) == 1) {
    throw UsageError("Ein Archiv wird nicht von einem Terminal gelesen; »" +
                     ordnerpack::DisplayName(path) + "« ist ein Terminal.");
  }
  return in;
}

int Unpack(const Options& options) {
  const auto& args = options.operands;
  ExpectOperands(args, 3, "ARCHIV und ORDNER");
  const std::string& archive = args[1];
  const std::string& folder = args[2];
  ExpectNotEmpty(archive, "ARCHIV");
  ExpectNotEmpty(folder, "ORDNER");
  ConsoleProgress progress;
  std::int32_t count = 0;
  if (archive == kStandardStream) {
    auto in = StandardArchiveInput();
    count = ordnerpack::ExtractFilesFromInput(in, kStandardInputShown, folder, progress);
  } else if (auto stream = ArchiveStreamAt(archive)) {
    count = ordnerpack::ExtractFilesFromInput(*stream, ordnerpack::DisplayName(archive), folder,
                                              progress);
  } else {
    count = ordnerpack::ExtractFilesFromArchiv(archive, folder, progress);
  }
  progress.EndProgressLine();
  PrintSuccess(options, ordnerpack::UnpackedText(count, folder), false);
  return 0;
}

void PrintEntry(const ordnerpack::ListedEntry& entry) {
  if (ordnerpack::StopSignalReceived() != 0) ordnerpack::RaiseStopSignalAgain();
  std::printf("%d\t%s\n", entry.size, ordnerpack::DisplayName(entry.name).c_str());
}

int List(const Options& options) {
  const auto& args = options.operands;
  ExpectOperands(args, 2, "ARCHIV");
  ExpectNotEmpty(args[1], "ARCHIV");
  if (args[1] == kStandardStream) {
    auto in = StandardArchiveInput();
    ordnerpack::ListArchiv(in, kStandardInputShown, PrintEntry);
  } else if (auto stream = ArchiveStreamAt(args[1])) {
    ordnerpack::ListArchiv(*stream, ordnerpack::DisplayName(args[1]), PrintEntry);
  } else {
    ordnerpack::ListArchiv(args[1], PrintEntry);
  }
  return 0;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    std::fputs(kHelpText, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n%s", kProgram, ordnerpack::kVersion, ordnerpack::kLicenceText);
    return 0;
  }
  if (options.operands.empty()) throw UsageError("Es fehlt ein Befehl: pack, unpack oder list.");
  const std::string& command = options.operands[0];
  if (options.mask_given && command != "pack") {
    throw UsageError("Die Option »--mask« gilt nur für »pack«.");
  }
  if (command == "pack") return Pack(options);
  if (command == "unpack") return Unpack(options);
  if (command == "list") return List(options);
  throw UsageError("Unbekannter Befehl »" + ordnerpack::DisplayName(command) + "«.");
}

// Output that never reached its file is a failure, not a success: a full
// disk, a closed pipe, /dev/full.
int CloseStandardOutput(int status) {
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int err = errno;
  if (std::fclose(stdout) != 0 || failed) {
    const bool closed = ordnerpack::StandardStreamWasClosed(STDOUT_FILENO);
    PrintError("Die Ausgabe kann nicht geschrieben werden: " +
               (closed ? std::string("Die Standardausgabe ist geschlossen")
                       : ordnerpack::SystemErrorText(failed ? err : errno)) +
               ".");
    return kFailed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ordnerpack::TakeClosedStandardDescriptors();
  ordnerpack::InstallStopSignals();
  int status = kFailed;
  try {
    status = Run(argc, argv);
  } catch (const UsageError& e) {
    status = ReportUsage(e.what());
  } catch (const ordnerpack::CancelledError& e) {
    if (ordnerpack::StopSignalReceived() == 0) PrintError(e.what());
  } catch (const std::bad_alloc&) {
    PrintError("Nicht genügend Arbeitsspeicher.");
  } catch (const std::exception& e) {
    std::fflush(stdout);
    PrintError(e.what());
  }
  ordnerpack::RaiseStopSignalAgain();
  return CloseStandardOutput(status);
}
