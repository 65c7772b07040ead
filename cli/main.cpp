// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack-cli: the archive engine on the command line.
//   ordnerpack-cli pack [--mask MASK] FOLDER ARCHIVE
//   ordnerpack-cli unpack ARCHIVE FOLDER
//   ordnerpack-cli list ARCHIVE
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "archive/pack.h"
#include "archive/reader.h"
#include "archive/unpack.h"
#include "platform/files/error.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "Aufruf:\n"
    "  ordnerpack-cli pack [--mask MASKE] ORDNER ARCHIV\n"
    "  ordnerpack-cli unpack ARCHIV ORDNER\n"
    "  ordnerpack-cli list ARCHIV\n"
    "  ordnerpack-cli --help\n";

const char kHelpText[] =
    "Packt die Dateien eines Ordners in eine .dat-Archivdatei und entpackt sie wieder.\n\n"
    "  pack    packt alle Dateien von ORDNER, die auf MASKE passen (Vorgabe \"*.*\"),\n"
    "          in die Archivdatei ARCHIV; eine vorhandene Datei wird ersetzt.\n"
    "  unpack  schreibt alle Einträge von ARCHIV als Dateien in den Ordner ORDNER.\n"
    "  list    zeigt Größe (Bytes) und Name jedes Eintrags von ARCHIV.\n\n"
    "Exit-Status: 0 bei Erfolg, 1 bei einem Fehler, 2 bei falschem Aufruf.\n";

// Progress on a terminal: one line on stderr, rewritten after each file.
class ConsoleProgress : public ordnerpack::Progress {
 public:
  ConsoleProgress() : show_progress_(::isatty(STDERR_FILENO) == 1) {}
  ~ConsoleProgress() override { EndProgressLine(); }

  void FileDone(std::int32_t done, std::int32_t total) override {
    if (!show_progress_) return;
    const int percent = total > 0 ? static_cast<int>(std::floor(100.0 * done / total + 0.5)) : 100;
    std::fprintf(stderr, "\rDatei %d von %d (%d %%)", done, total, percent);
    std::fflush(stderr);
    line_open_ = true;
  }
  void Yield() override {}
  bool StopRequested() override { return false; }
  void EndProgressLine() {
    if (line_open_) std::fputs("\n", stderr);
    line_open_ = false;
  }

 private:
  bool show_progress_;
  bool line_open_ = false;
};

int Usage() {
  std::cerr << kUsageText;
  return kUsage;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int Pack(const std::vector<std::string>& args) {
  std::string mask = "*.*";
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mask") {
      if (++i == args.size()) return Usage();
      mask = args[i];
    } else if (args[i].rfind("--mask=", 0) == 0) {
      mask = args[i].substr(7);
    } else {
      operands.push_back(args[i]);
    }
  }
  if (operands.size() != 2) return Usage();
  ConsoleProgress progress;
  const auto count = ordnerpack::SaveFilesToArchiv(operands[0], operands[1], mask, progress);
  progress.EndProgressLine();
  std::cout << count << " Dateien in Archivdatei " << operands[1] << " gepackt!\n";
  return 0;
}

int Unpack(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  const std::string& archive = args[0];
  const std::string& folder = args[1];
  ConsoleProgress progress;
  if (ordnerpack::IsPlainFile(archive) && !IsFolder(folder)) {
    throw ordnerpack::Error("Der Zielordner " + ordnerpack::Quoted(folder) + " existiert nicht.");
  }
  const auto count = ordnerpack::ExtractFilesFromArchiv(archive, folder, progress);
  progress.EndProgressLine();
  std::cout << count << " Dateien nach " << folder << " extrahiert!\n";
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  ordnerpack::ListArchiv(args[0], [](const ordnerpack::ListedEntry& entry) {
    std::cout << entry.size << '\t' << entry.name << '\n';
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "--help" || command == "-h") {
      std::cout << kUsageText << '\n' << kHelpText;
      return 0;
    }
    if (command == "pack") return Pack(args);
    if (command == "unpack") return Unpack(args);
    if (command == "list") return List(args);
    return Usage();
  } catch (const std::bad_alloc&) {
    std::cerr << "Nicht genügend Arbeitsspeicher.\n";
    return kFailed;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << e.what() << '\n';
    return kFailed;
  }
}
