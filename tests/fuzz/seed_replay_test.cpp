// SPDX-License-Identifier: GPL-3.0-or-later
// Every seed of the fuzzer, replayed in the normal test run with the
// fuzzer's own checks, so that the corpus guards against regressions without
// libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/fuzz/archive_check.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack {
namespace {

TEST(FuzzSeeds, EverySeedIsReadAndUnpackedSafely) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(ORDNERPACK_FUZZ_SEEDS)) {
    seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  ASSERT_GE(seeds.size(), 10u) << ORDNERPACK_FUZZ_SEEDS;
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    testing::TempFolder root;
    EXPECT_EQ(fuzzing::CheckArchive(testing::ReadFile(seed.string()), root.path()), "");
  }
}

}  // namespace
}  // namespace ordnerpack
