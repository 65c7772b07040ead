// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing an archive starts its write-back early; the bytes that end up in
// the archive must be exactly those of a new one.
#include <gtest/gtest.h>

#include "archive/pack.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ReadFile;
using testing::RecordingProgress;
using testing::TempFolder;
using testing::WriteFile;

TEST(WriteBackTest, ReplacingAnArchiveWritesTheSameBytesAsANewOne) {
  TempFolder tmp;
  const std::string source = tmp.MakeFolder("quelle");
  // Large files go through the block copy, the small ones through the
  // buffer; together they pass the write-back stretch several times.
  std::string large(20 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 253);
  WriteFile(source + "/gross1.bin", large);
  WriteFile(source + "/gross2.bin", large.substr(3));
  for (int i = 0; i < 300; ++i) {
    WriteFile(source + "/klein" + std::to_string(i) + ".txt",
              std::string(40000, static_cast<char>('a' + i % 26)));
  }
  RecordingProgress progress;
  const std::string fresh = tmp / "neu.dat";
  ASSERT_EQ(SaveFilesToArchiv(source, fresh, "*.*", progress), 302);

  const std::string replaced = tmp / "ersetzt.dat";
  WriteFile(replaced, std::string(50 << 20, 'O'));
  ASSERT_EQ(SaveFilesToArchiv(source, replaced, "*.*", progress), 302);
  EXPECT_EQ(ReadFile(replaced), ReadFile(fresh));
}

}  // namespace
}  // namespace ordnerpack
