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
#include "platform/error.h"

namespace {

using ordnerpack::MessageIcon;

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

// The window services of a terminal: messages and progress go to stderr.
class ConsoleServices : public ordnerpack::WindowServices {
 public:
  ConsoleServices() : show_progress_(::isatty(STDERR_FILENO) == 1) {}
  ~ConsoleServices() override { EndProgressLine(); }

  void ReportProgress(std::int32_t nValue, std::int32_t /*nMin*/, std::int32_t nMax,
                      bool /*bShowPercent*/) override {
    if (!show_progress_) return;
    const int percent = nMax > 0 ? static_cast<int>(std::floor(100.0 * nValue / nMax + 0.5)) : 100;
    std::fprintf(stderr, "\rDatei %d von %d (%d %%)", nValue, nMax, percent);
    std::fflush(stderr);
    line_open_ = true;
  }
  void PumpEvents() override {}
  void ShowMessage(const std::string& text, MessageIcon /*icon*/) override {
    EndProgressLine();
    std::cerr << text << '\n';
  }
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
  ConsoleServices services;
  const auto count = ordnerpack::SaveFilesToArchiv(operands[0], operands[1], mask, services);
  services.EndProgressLine();
  std::cout << count << " Dateien in Archivdatei " << operands[1] << " gepackt!\n";
  return 0;
}

int Unpack(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  const std::string& archive = args[0];
  const std::string& folder = args[1];
  ConsoleServices services;
  if (ordnerpack::IsPlainFile(archive) && !IsFolder(folder)) {
    throw ordnerpack::Error("Der Zielordner " + ordnerpack::Quoted(folder) + " existiert nicht.");
  }
  const auto count = ordnerpack::ExtractFilesFromArchiv(archive, folder, services);
  services.EndProgressLine();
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
  } catch (const ordnerpack::ArchiveMissingError&) {
    return kFailed;  // already reported through the message service
  } catch (const std::bad_alloc&) {
    std::cerr << "Nicht genügend Arbeitsspeicher.\n";
    return kFailed;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << e.what() << '\n';
    return kFailed;
  }
}
