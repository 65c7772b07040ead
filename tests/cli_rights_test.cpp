// SPDX-License-Identifier: GPL-3.0-or-later
// The rights of a file that a pack or an unpack replaces carry over to the
// new file, or the old file stays: its ACL and extended attributes, its mode
// and its owner, also for a root without every privilege.
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/child.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

// In the namespace of the shared test helpers, which it uses unqualified.
namespace ordnerpack::testing {
namespace {

using CliRightsTest = CliFixture;

// The ACL of `path` in its short text form, or "" when it has none.
std::string AclOf(const std::string& path) {
  acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "";
  char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return result;
}

std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "" : std::string(value, static_cast<std::size_t>(n));
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST_F(CliRightsTest, AReplacedFileKeepsItsAclAndItsExtendedAttributes) {
  std::string why_not;
  const auto nobody = OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  const std::string cli = nobody->Reachable(ORDNERPACK_CLI);
  // Everybody may read, except the one user the ACL names.
  const std::string acl_text = "user::rw-,user:65534:---,group::r--,mask::r--,other::r--";
  const std::string source = *nobody / "quelle";
  const std::string dest = *nobody / "ziel";
  const std::string archive = *nobody / "archiv.dat";
  ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dest.c_str(), 0755), 0);
  WriteFile(source + "/a.txt", "neu");
  WriteFile(*nobody / "quelle.dat", ArchiveBytes({{"a.txt", "neu"}}));
  struct Case {
    const char* title;
    std::vector<std::string> args;
    std::string replaced;
  };
  const Case cases[] = {
      {"pack over an archive", {"-q", "pack", source, archive}, archive},
      {"unpack over a file", {"-q", "unpack", *nobody / "quelle.dat", dest}, dest + "/a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    WriteFile(c.replaced, "alt");
    ASSERT_EQ(::chmod(c.replaced.c_str(), 0644), 0);
    acl_t acl = ::acl_from_text(acl_text.c_str());
    ASSERT_NE(acl, nullptr);
    const int set = ::acl_set_file(c.replaced.c_str(), ACL_TYPE_ACCESS, acl);
    ::acl_free(acl);
    if (set != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
      GTEST_SKIP() << "cannot run here: the file system of /tmp refuses ACLs";
    }
    ASSERT_EQ(set, 0) << std::strerror(errno);
    const bool user_attributes = ::setxattr(c.replaced.c_str(), "user.herkunft", "test", 4, 0) == 0;
    ASSERT_EQ(AclOf(c.replaced), acl_text);

    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.end.exit_code, 0) << run.err;
    EXPECT_NE(ReadFile(c.replaced), "alt");
    EXPECT_EQ(AclOf(c.replaced), acl_text);
    if (user_attributes) {
      EXPECT_EQ(AttributeOf(c.replaced, "user.herkunft"), "test");
    }
    EXPECT_EQ(StatOf(c.replaced).st_mode & 07777, 0644u);

    // The user the ACL shuts out still cannot read the new file.
    ChildOptions as_nobody = Streams();
    as_nobody.user = nobody->id();
    const ChildEnd end = WaitChild(StartChild({cli, "list", c.replaced}, as_nobody));
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_NE(ReadFile(io_ / "err").find("Zugriff verweigert"), std::string::npos)
        << ReadFile(io_ / "err");
  }
}

TEST_F(CliRightsTest, ARootWithoutSomePrivilegesKeepsTheRightsOrTheOldFile) {
  std::string why_not;
  const auto nobody = OtherUser::Find(why_not);
  if (!nobody) GTEST_SKIP() << why_not;
  const unsigned owner = nobody->id();
  WriteFile(source_ + "/a.txt", "neu");
  WriteFile(tmp_ / "quelle.dat", ArchiveBytes({{"a.txt", "neu"}}));
  struct Case {
    const char* title;
    bool pack;
    std::vector<int> dropped;
    bool replaced;
  };
  const Case cases[] = {
      // A hardened service: may change owners, may not touch others' files.
      {"pack without CAP_FOWNER", true, {CAP_FOWNER}, true},
      {"unpack without CAP_FOWNER", false, {CAP_FOWNER}, true},
      // The owner cannot be given back: the old file stays.
      {"pack without CAP_CHOWN", true, {CAP_CHOWN, CAP_FOWNER}, false},
      {"unpack without CAP_CHOWN", false, {CAP_CHOWN, CAP_FOWNER}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string target = c.pack ? archive_ : dest_ + "/a.txt";
    WriteFile(target, "alt");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(::chown(target.c_str(), owner, owner), 0);
    ChildOptions options;
    options.dropped_capabilities = c.dropped;
    const auto args = c.pack ? std::vector<std::string>{"-q", "pack", source_, archive_}
                             : std::vector<std::string>{"-q", "unpack", tmp_ / "quelle.dat", dest_};
    const CliRun run = Cli(args, options);
    const struct stat st = StatOf(target);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, owner);
    if (c.replaced) {
      EXPECT_EQ(run.end.exit_code, 0) << run.err;
      EXPECT_NE(ReadFile(target), "alt");
    } else {
      EXPECT_EQ(run.end.exit_code, 1);
      EXPECT_EQ(ReadFile(target), "alt");
      const std::string noun = c.pack ? "Die Archivdatei »" : "Die Datei »";
      EXPECT_EQ(run.err, "ordnerpack-cli: " + noun + target +
                             "« kann nicht ersetzt werden, denn ihre Zugriffsrechte lassen sich "
                             "nicht auf die neue Datei übertragen: Vorgang nicht zulässig.\n");
    }
    for (const auto& name : FolderNames(c.pack ? tmp_.path() : dest_)) {
      EXPECT_NE(name.rfind(".ordnerpack-", 0), 0u) << name;
    }
  }
}

}  // namespace
}  // namespace ordnerpack::testing
