// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack-cli: the archive engine on the command line.
//   ordnerpack-cli [-q|-v] pack [-m MASKE] ORDNER ARCHIV
//   ordnerpack-cli [-q|-v] unpack [-k|--skip-old-files] [-p] ARCHIV ORDNER [NAME|MASKE]...
//   ordnerpack-cli [-v] list ARCHIV [NAME|MASKE]...
// Options may stand anywhere ("--" ends them); "-" as ARCHIV is standard
// output (pack) or standard input (unpack, list). Exit 0 on success, 1 on a
// failure, 2 on wrong usage; a stop signal ends the run cleanly and then the
// program with the signal's own status. This file holds the run's frame: the
// command chosen, failures turned into messages, standard output closed.
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "archive/errors.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/report.h"
#include "ordnerpack/version.h"
#include "platform/process/console.h"
#include "platform/process/standard_streams.h"
#include "platform/process/stop_signals.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack::cli {
namespace {

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.help) {
    WriteText(kStandardOutput, HelpText());
    return 0;
  }
  if (options.version) {
    WriteText(kStandardOutput,
              std::string(kProgram) + " " + kVersion + "\n" + kCopyrightLine + Tr(kLicenceText));
    return 0;
  }
  if (options.operands.empty()) {
    throw UsageError(Tr("Es fehlt ein Befehl: pack, unpack oder list."));
  }
  const std::string& command = options.operands[0];
  if (options.mask_given && command != "pack") {
    throw UsageError(Tr("Die Option »--mask« gilt nur für »pack«."));
  }
  if (command != "unpack") {
    const char* unpack_only = options.old_files == OldFiles::kKeepAndSay     ? "--keep-old-files"
                              : options.old_files == OldFiles::kSkipSilently ? "--skip-old-files"
                              : options.parents                              ? "--parents"
                                                                             : nullptr;
    if (unpack_only != nullptr) {
      throw UsageError(
          // TRANSLATORS: %1 is an option of unpack, such as --parents.
          Format(Tr("Die Option »%1« gilt nur für »unpack«."), {unpack_only}));
    }
  }
  if (command == "pack") return Pack(options);
  if (command == "unpack") return Unpack(options);
  if (command == "list") return List(options);
  throw UsageError(
      // TRANSLATORS: %1 is the command as given.
      Format(Tr("Unbekannter Befehl »%1«."), {DisplayName(command)}));
}

// Output that never reached its file is a failure, not a success: a full
// disk, a closed pipe, /dev/full.
int CloseStandardOutput(int status) {
  int err = 0;
  if (!ordnerpack::CloseStandardOutput(err)) {
    const bool closed = StandardStreamWasClosed(kStandardOutput);
    PrintError(Format(
        // TRANSLATORS: %1 is the system's reason, such as "Auf dem Datenträger ist kein
        // Speicherplatz mehr frei".
        Tr("Die Ausgabe kann nicht geschrieben werden: %1."),
        {closed ? std::string(Tr("Die Standardausgabe ist geschlossen")) : SystemErrorText(err)}));
    return kFailed;
  }
  return status;
}

// The whole run: every failure becomes its message and exit status here.
int RunProgram(int argc, char** argv) {
  TakeClosedStandardDescriptors();
  UseUserLanguage();
  InstallStopSignals();
  int status = kFailed;
  try {
    // getopt_long reorders the pointers, never the arguments.
    std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    status = Run(static_cast<int>(arguments.size()), pointers.data());
  } catch (const UsageError& e) {
    status = ReportUsage(e.what());
  } catch (const CancelledError& e) {
    if (StopSignalReceived() == 0) PrintError(e.what());
  } catch (const std::bad_alloc&) {
    PrintError(Tr("Nicht genügend Arbeitsspeicher."));
  } catch (const std::system_error& e) {
    // A system service refused (a thread that cannot be started): the
    // library's English text is not shown.
    FlushStandardOutput();
    PrintError(SystemFailureText(e));
  } catch (const std::exception& e) {
    FlushStandardOutput();
    PrintError(e.what());
  }
  RaiseStopSignalAgain();
  return CloseStandardOutput(status);
}

}  // namespace
}  // namespace ordnerpack::cli

int main(int argc, char** argv) { return ordnerpack::cli::RunProgram(argc, argv); }
