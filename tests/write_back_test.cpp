// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing an archive starts its write-back early; the bytes that end up in
// the archive must be exactly those of a new one, and exactly the archive
// built by hand from the source files.
#include <gtest/gtest.h>

#include "archive/pack.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

using testing::ReadFile;
using testing::WriteFile;
using WriteBackTest = testing::EngineTest;

TEST_F(WriteBackTest, ReplacingAnArchiveWritesTheSameBytesAsANewOne) {
  // Large files go through the block copy, the small ones through the
  // buffer; together they pass the write-back stretch several times.
  std::string large(20 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 253);
  WriteFile(source_ + "/gross1.bin", large);
  WriteFile(source_ + "/gross2.bin", large.substr(3));
  for (int i = 0; i < 300; ++i) {
    WriteFile(source_ + "/klein" + std::to_string(i) + ".txt",
              std::string(40000, static_cast<char>('a' + i % 26)));
  }
  const std::string fresh = tmp_ / "neu.dat";
  ASSERT_EQ(SaveFilesToArchiv(source_, fresh, "*.*", progress_), 302);

  const std::string replaced = tmp_ / "ersetzt.dat";
  WriteFile(replaced, std::string(50 << 20, 'O'));
  ASSERT_EQ(SaveFilesToArchiv(source_, replaced, "*.*", progress_), 302);
  const std::string written = ReadFile(replaced);
  EXPECT_EQ(written, ReadFile(fresh));
  // Compared whole, not printed: the archive is over 50 MB.
  const std::string expected = ArchiveOfSource();
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the replaced archive differs from the one built by hand";
}

}  // namespace
}  // namespace ordnerpack
