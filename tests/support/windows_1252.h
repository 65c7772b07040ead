// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 as its published chart gives it, typed here by hand so that
// the tests do not take their expectations from the engine's own table.
#pragma once

#include <array>
#include <string>

namespace ordnerpack::testing {

struct ChartRow {
  unsigned char byte;
  const char* utf8;  // the character, UTF-8 encoded
  const char* name;  // its Unicode name, for messages
};

// The bytes 0x80 to 0x9F, where Windows-1252 differs from Latin-1. The five
// bytes the chart leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the C1 control of the same value, as Windows converts them.
extern const std::array<ChartRow, 32> kWindows1252From0x80To0x9F;

// By the chart: 0x00-0x7F are ASCII, 0x80-0x9F the table above, 0xA0-0xFF
// the Latin-1 characters U+00A0-U+00FF.
std::string Windows1252ToUtf8(const std::string& bytes);

}  // namespace ordnerpack::testing
