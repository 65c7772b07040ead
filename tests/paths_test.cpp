// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ordnerpack {
namespace {

// The archive path is split into the folder the archive is written in and
// the archive's name; at the root and without a folder part too.
TEST(SplitPath, GivesTheFolderAndTheName) {
  const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
      {"/x", {"/", "x"}},
      {"x", {".", "x"}},
      {"/", {"/", ""}},
      {"a/b", {"a", "b"}},
      {"/a/b.dat", {"/a", "b.dat"}},
      {"a/", {"a", ""}},
      {"", {".", ""}},
  };
  for (const auto& [path, parts] : cases) EXPECT_EQ(SplitPath(path), parts) << path;
}

}  // namespace
}  // namespace ordnerpack
