// SPDX-License-Identifier: GPL-3.0-or-later
// pack ORDNER ARCHIV: into a file, a FIFO or a device, or with "-" into
// standard output.
#include <algorithm>
#include <optional>

#include "archive/messages.h"
#include "archive/pack.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "platform/files/at_path.h"
#include "platform/files/output_file.h"
#include "platform/process/standard_streams.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack::cli {
namespace {

// TRANSLATORS: shown in messages in place of a file name for the standard output.
constexpr const char* kStandardOutputShown = TrNoop("(Standardausgabe)");

// pack takes exactly ORDNER and ARCHIV. Words beyond them are named; when
// they follow -m, an unquoted mask is the likely cause.
void ExpectPackOperands(const Options& options) {
  const auto& args = options.operands;
  // TRANSLATORS: the operands of pack, as in the usage line.
  const char* what = TrNoop("ORDNER und ARCHIV");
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
  std::string problem = Format(
      // TRANSLATORS: %1 is pack's operands ("ORDNER und ARCHIV"), %2 the quoted words too many.
      Tr("»pack« erwartet %1; zu viele Angaben: %2."), {Tr(what), JoinQuoted(named)});
  if (after_mask) {
    problem += " ";
    problem +=
        Tr("Die Shell hat wohl die Maske zu Dateinamen erweitert: Setzen Sie sie in "
           "Anführungszeichen, etwa -m '*.txt'.");
  }
  throw UsageError(problem);
}

}  // namespace

int Pack(const Options& options) {
  ExpectPackOperands(options);
  const auto& args = options.operands;
  const std::string& folder = args[1];
  const std::string& archive = args[2];
  ExpectNotEmpty(folder, TrNoop("ORDNER"));
  ExpectNotEmpty(archive, TrNoop("ARCHIV"));
  std::int32_t count = 0;
  const bool to_stdout = archive == kStandardStream;
  // In a pipe the reading side draws: the archive going into one means
  // another program reads it, perhaps an unpack on the same terminal.
  const bool into_pipe = to_stdout ? StandardStreamIsPipe(kStandardOutput) : IsPipe(archive);
  // An archive going where standard output is (/dev/stdout) sends the other
  // lines to stderr, not into the archive.
  const bool lines_to_stderr = to_stdout || PathIsStandardStream(archive, kStandardOutput);
  ConsoleProgress progress(!options.quiet && !into_pipe,
                           options.verbose ? std::optional<StandardStream>(
                                                 lines_to_stderr ? kStandardError : kStandardOutput)
                                           : std::nullopt);
  if (to_stdout) {
    if (StandardStreamIsTerminal(kStandardOutput)) {
      throw UsageError(
          Tr("Ein Archiv wird nicht auf ein Terminal geschrieben; leiten Sie die Ausgabe in eine "
             "Datei oder eine Pipe um."));
    }
    const auto out = OutputFile::StandardOutput(Tr(kStandardOutputShown));
    // Commits the archive: closes the stream and reports a late write error.
    count = SaveFilesToOutput(folder, *out, options.mask, progress);
  } else {
    try {
      count = SaveFilesToArchiv(folder, archive, options.mask, progress);
    } catch (const TerminalArchiveError& e) {
      throw UsageError(e.what());  // as "-" on a terminal
    }
  }
  progress.Finish();
  PrintSuccess(options.quiet, PackedText(count, to_stdout ? Tr(kStandardOutputShown) : archive),
               lines_to_stderr);
  if (count == 0 && options.mask_given) {
    PrintError(Format(
        // TRANSLATORS: %1 is the quoted folder, %2 the quoted mask given with -m.
        Tr("Keine Datei in %1 passt auf %2."),
        {Quoted(DisplayName(folder)), Quoted(DisplayName(options.mask))}));
  }
  return 0;
}

}  // namespace ordnerpack::cli
