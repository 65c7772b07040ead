// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/process/clock.h"
#include "platform/process/console.h"
#include "platform/process/standard_streams.h"
#include "platform/process/stop_signals.h"
#include "platform/text/codepage.h"
#include "platform/text/translate.h"

namespace ordnerpack::cli {
namespace {

// "1 Byte", "512 Bytes", "1,5 KiB", "12,3 MiB", "1,50 GiB": two or three
// significant digits, the language's decimal sign (a German comma).
std::string ByteText(std::int64_t bytes) {
  if (bytes < 1024) {
    // TRANSLATORS: a size in bytes, %1 the number.
    return Format(TrN("%1 Byte", "%1 Bytes", static_cast<unsigned long>(bytes)),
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
  std::replace(result.begin(), result.end(), '.', *Tr(","));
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

}  // namespace

ConsoleProgress::ConsoleProgress(bool draws, std::optional<StandardStream> names_to)
    : draws_(draws && StandardStreamIsTerminal(kStandardError)), names_to_(names_to) {
  if (draws_) start_ = last_draw_ = CoarseNow();
}

void ConsoleProgress::BytesDone(std::int64_t done, std::int64_t total) {
  bytes_done_ = done;
  bytes_total_ = total;
  if (!draws_) return;
  const std::int64_t now = CoarseNow();
  if (now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  Draw(now, false);
}

void ConsoleProgress::FileNamed(const std::string& name) {
  if (!names_to_) return;
  ClearProgressLine();
  WriteText(*names_to_, DisplayName(name) + "\n");
}

bool ConsoleProgress::StopRequested() { return StopSignalReceived() != 0; }

void ConsoleProgress::Finish() {
  if (draws_) Draw(CoarseNow(), true);
  EndProgressLine();
}

void ConsoleProgress::EndProgressLine() {
  if (line_open_) WriteText(kStandardError, "\n");
  line_open_ = false;
}

// While the run goes on, the file in work is named; at the end, the last.
void ConsoleProgress::Draw(std::int64_t now, bool at_end) {
  const std::int32_t file = at_end ? files_done_ : std::min(files_done_ + 1, files_total_);
  std::string line = Format(
      // TRANSLATORS: the start of the progress line: %1 is the file in work, %2 the number
      // of files, %3 the bytes done, such as "1,20 GiB".
      Tr("Datei %1 von %2: %3"),
      {std::to_string(file), std::to_string(files_total_), ByteText(bytes_done_)});
  const bool total_known = bytes_total_ >= 0;
  if (total_known) {
    line = Format(
        // TRANSLATORS: %1 is the progress line so far ("Datei 3 von 4: 1,20 GiB"), %2 the
        // total, such as "6,00 GiB", %3 the share done in per cent.
        Tr("%1 von %2 (%3 %)"),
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
      line = Format(Tr("%1, noch %2"), {line, DurationText(left)});
    }
  }
  // Spaces wipe what a longer line before left; no terminal codes needed.
  const std::size_t length = line.size();
  if (length < drawn_length_) line.append(drawn_length_ - length, ' ');
  drawn_length_ = length;
  WriteText(kStandardError, "\r" + line);
  line_open_ = true;
}

// Before a name goes to the same terminal: the line is drawn again later.
void ConsoleProgress::ClearProgressLine() {
  if (!line_open_) return;
  WriteText(kStandardError, "\r" + std::string(drawn_length_, ' ') + "\r");
  line_open_ = false;
  drawn_length_ = 0;
}

}  // namespace ordnerpack::cli
