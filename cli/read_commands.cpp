// SPDX-License-Identifier: GPL-3.0-or-later
// unpack and list: the commands that read an archive, from a file, a FIFO or
// a character device, or with "-" from standard input.
#include <optional>

#include "archive/messages.h"
#include "archive/reader.h"
#include "archive/selection.h"
#include "archive/unpack.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "platform/files/input_file.h"
#include "platform/process/console.h"
#include "platform/process/stop_signals.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/translate.h"

namespace ordnerpack::cli {
namespace {

// TRANSLATORS: shown in messages in place of a file name for the standard input.
constexpr const char* kStandardInputShown = TrNoop("(Standardeingabe)");
// TRANSLATORS: the start of messages about the archive file, as in "Die Archivdatei »a.dat«
// kann nicht gelesen werden".
constexpr const char* kArchiveNoun = TrNoop("Die Archivdatei");

// The archive to read, with what it is called in messages.
struct OpenedArchive {
  InputFile in;
  std::string shown;
};

// An archive from standard input, which must not be a terminal: nobody
// types an archive, and waiting for it would look like a hang.
OpenedArchive StandardArchiveInput() {
  std::string shown = Tr(kStandardInputShown);
  InputFile in = InputFile::StandardInput(shown, kArchiveNoun);
  if (in.IsTerminal()) {
    throw UsageError(
        Tr("Ein Archiv wird nicht von einem Terminal gelesen; leiten Sie die Eingabe aus einer "
           "Datei oder einer Pipe um."));
  }
  return {std::move(in), std::move(shown)};
}

// A FIFO (`<(…)`, mkfifo) or a character device named as ARCHIV is read as
// a stream, as "-" is; a terminal stays refused. A missing path and a folder
// are named as such.
OpenedArchive OpenArchive(const std::string& path) {
  ExpectNotEmpty(path, TrNoop("ARCHIV"));
  if (path == kStandardStream) return StandardArchiveInput();
  const std::string shown = DisplayName(path);
  ArchiveInput archive = InputFile::ForArchive(path, ArchiveStreams::kRead);
  switch (archive.kind) {
    case ArchiveKind::kPlainFile:
    case ArchiveKind::kStream:
      return {std::move(*archive.file), shown};
    case ArchiveKind::kTerminal:
      throw UsageError(Format(
          // TRANSLATORS: %1 is the path given as the archive.
          Tr("Ein Archiv wird nicht von einem Terminal gelesen; »%1« ist ein Terminal."), {shown}));
    case ArchiveKind::kMissing:
      // TRANSLATORS: %1 is the quoted path of the archive.
      throw Error(Format(Tr("Das Archiv %1 existiert nicht!"), {Quoted(shown)}));
    case ArchiveKind::kFolder:
      // TRANSLATORS: %1 is the quoted path given as the archive.
      throw Error(Format(Tr("%1 ist ein Ordner, kein Archiv."), {Quoted(shown)}));
    case ArchiveKind::kNoFile:
      throw Error(Format(
          // TRANSLATORS: %1 is the quoted path of the archive.
          Tr("Die Archivdatei %1 kann nicht gelesen werden: Sie ist keine gewöhnliche Datei."),
          {Quoted(shown)}));
    case ArchiveKind::kUnreachable:
      break;
  }
  // What cannot be looked at is told with the system's reason.
  ThrowSystemError(
      // TRANSLATORS: %1 is what is meant, such as "Die Datei" or "Die Archivdatei", %2 its
      // quoted name.
      Format(Tr("%1 %2 kann nicht gelesen werden"), {Tr(kArchiveNoun), Quoted(shown)}),
      archive.error);
}

// Each operand no entry matched, as an error line; whether there was one.
bool ReportUnmatched(const EntrySelection& selection) {
  const auto unmatched = selection.Unmatched();
  for (const auto& operand : unmatched) {
    PrintError(Format(
        // TRANSLATORS: %1 is a quoted NAME or MASK that matched no entry.
        Tr("%1 ist nicht im Archiv."), {Quoted(DisplayName(operand))}));
  }
  return !unmatched.empty();
}

// "Die Datei »a.txt« gibt es in »ziel« schon; sie bleibt, wie sie ist." or
// "3 Dateien gibt es in »ziel« schon; sie bleiben, wie sie sind: »a«, »b«, »c«."
std::string KeptText(std::int32_t kept, const std::vector<std::string>& shown,
                     const std::string& folder) {
  const std::string in = Quoted(DisplayName(folder));
  if (kept == 1) {
    return Format(
        // TRANSLATORS: %1 is the quoted file kept, %2 the quoted destination folder.
        Tr("Die Datei %1 gibt es in %2 schon; sie bleibt, wie sie ist."), {JoinQuoted(shown), in});
  }
  std::string text = Format(
      // TRANSLATORS: %1 is the number of files kept (at least 2), %2 the quoted destination
      // folder, %3 the first of them, quoted and separated by commas.
      TrN("%1 Dateien gibt es in %2 schon; sie bleiben, wie sie sind: %3",
          "%1 Dateien gibt es in %2 schon; sie bleiben, wie sie sind: %3",
          static_cast<unsigned long>(kept)),
      {std::to_string(kept), in, JoinQuoted(shown)});
  if (static_cast<std::size_t>(kept) > shown.size()) {
    text += " " + Format(
                      // TRANSLATORS: ends a list of names; %1 is the number not shown.
                      Tr("… und %1 weitere"),
                      {std::to_string(kept - static_cast<std::int32_t>(shown.size()))});
  }
  return text + ".";
}

// "1 Datei, 1 Byte", "2 Dateien, 30 Bytes".
std::string ListTotalText(std::int64_t files, std::int64_t bytes) {
  return Format(
      // TRANSLATORS: the total line of list -v; %1 is the number of files, %2 their size,
      // such as "30 Bytes".
      TrN("%1 Datei, %2", "%1 Dateien, %2", static_cast<unsigned long>(files)),
      {std::to_string(files), Format(TrN("%1 Byte", "%1 Bytes", static_cast<unsigned long>(bytes)),
                                     {std::to_string(bytes)})});
}

}  // namespace

int Unpack(const Options& options) {
  const auto& args = options.operands;
  // TRANSLATORS: the operands of unpack, as in the usage line.
  ExpectOperands(args, 3, TrNoop("ARCHIV und ORDNER"));
  const std::string& folder = args[2];
  ExpectNotEmpty(args[1], TrNoop("ARCHIV"));
  ExpectNotEmpty(folder, TrNoop("ORDNER"));
  EntrySelection selection({args.begin() + 3, args.end()});
  OpenedArchive archive = OpenArchive(args[1]);
  ConsoleProgress progress(!options.quiet, options.verbose
                                               ? std::optional<StandardStream>(kStandardOutput)
                                               : std::nullopt);
  ExtractOptions extract;
  extract.existing =
      options.old_files == OldFiles::kReplace ? ExistingFiles::kReplace : ExistingFiles::kKeep;
  extract.selection = &selection;
  extract.create_destination = options.parents;
  const ExtractResult result =
      ExtractFilesFromInput(archive.in, archive.shown, folder, extract, progress);
  progress.Finish();
  PrintSuccess(options.quiet, UnpackedText(result.written, folder), false);
  FlushStandardOutput();
  int status = 0;
  if (result.kept > 0 && options.old_files == OldFiles::kKeepAndSay) {
    PrintError(KeptText(result.kept, progress.kept_shown(), folder));
    status = kFailed;
  }
  if (ReportUnmatched(selection)) status = kFailed;
  return status;
}

int List(const Options& options) {
  const auto& args = options.operands;
  // TRANSLATORS: the operand of list, as in the usage line.
  ExpectOperands(args, 2, TrNoop("ARCHIV"));
  EntrySelection selection({args.begin() + 2, args.end()});
  OpenedArchive archive = OpenArchive(args[1]);
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  ListArchiv(archive.in, archive.shown, [&](const ArchiveEntry& entry) {
    if (StopSignalReceived() != 0) RaiseStopSignalAgain();
    if (!selection.Selects(entry.name)) return;
    WriteText(kStandardOutput,
              std::to_string(entry.content_length) + "\t" + DisplayName(entry.name) + "\n");
    ++files;
    bytes += entry.content_length;
  });
  if (options.verbose) WriteText(kStandardOutput, ListTotalText(files, bytes) + "\n");
  FlushStandardOutput();
  return ReportUnmatched(selection) ? kFailed : 0;
}

}  // namespace ordnerpack::cli
