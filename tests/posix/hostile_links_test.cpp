// SPDX-License-Identifier: GPL-3.0-or-later
// Archives from anywhere meet symbolic links in the destination, which only
// POSIX systems let anybody make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::FolderNames;
using testing::ReadFile;
using testing::WriteFile;

class HostileLinksTest : public testing::EngineTest {
 protected:
  void FreshDestination() {
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
  }
};

struct LinkCase {
  const char* title;
  const char* entry;
  enum class Target { kFile, kFolder, kNothing } target;
};

// A link in the destination with an entry's name is replaced by the entry's
// file; what it pointed to stays as it was.
TEST_F(HostileLinksTest, ALinkInTheDestinationCannotRedirectAWrite) {
  const LinkCase cases[] = {
      {"link to a file", "a.txt", LinkCase::Target::kFile},
      {"link to a folder", "b", LinkCase::Target::kFolder},
      {"dangling link", "c.txt", LinkCase::Target::kNothing},
  };
  const std::string outside_file = tmp_ / "geheim.txt";
  const std::string outside_folder = tmp_.MakeFolder("anderswo");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    FreshDestination();
    WriteFile(outside_file, "unverändert");
    const std::string target = c.target == LinkCase::Target::kFile     ? outside_file
                               : c.target == LinkCase::Target::kFolder ? outside_folder
                                                                       : tmp_ / "fehlt.txt";
    ASSERT_EQ(::symlink(target.c_str(), (dest_ + "/" + c.entry).c_str()), 0);
    WriteFile(archive_, ArchiveBytes({{c.entry, "neu"}}));
    EXPECT_EQ(UnpackError(), "");
    EXPECT_EQ(ReadFile(outside_file), "unverändert");
    EXPECT_TRUE(FolderNames(outside_folder).empty());
    EXPECT_FALSE(testing::Exists(tmp_ / "fehlt.txt"));
    struct stat st {};
    ASSERT_EQ(::lstat((dest_ + "/" + c.entry).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFile(dest_ + "/" + c.entry), "neu");
  }
}

}  // namespace
}  // namespace ordnerpack
