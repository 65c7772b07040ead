// SPDX-License-Identifier: GPL-3.0-or-later
// Files put in place on Windows: written hidden beside their final name,
// named only when complete, replacing an old file with its attributes; a
// read-only file stays and fails the run; a hidden or system archive is
// replaced.
#include "platform/files/output_file.h"

#include <gtest/gtest.h>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "platform/files/directory.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/win32/wide.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::FolderNames;
using testing::ReadFile;
using testing::RightsOf;
using testing::RightsOfANewFile;
using testing::Wide;
using testing::WriteFile;
using Names = std::vector<std::string>;

// Runs OutputFile against real files, in some tests directly and in others through a whole pack or
// unpack. The direct tests open a Directory, create the OutputFile in it, write, and then either
// commit or let it be destroyed; the others set up an old file with certain attributes and compare
// the error text, the contents and the folder afterwards. Attributes are read and set by direct
// system calls, and HiddenFiles uses them to find the temporary file while it exists. Exact folder
// listings at the end show that no such file is left.
DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(Wide(path).c_str()); }

// Replaces the whole set of attributes, it does not add to it. A failed ASSERT in a helper leaves
// only the helper: the test is marked as failed but goes on.
void SetAttributes(const std::string& path, DWORD attributes) {
  ASSERT_NE(::SetFileAttributesW(Wide(path).c_str(), attributes), 0) << path;
}

// The hidden temporary files in `folder`.
Names HiddenFiles(const std::string& folder) {
  Names hidden;
  for (const auto& name : FolderNames(folder)) {
    if ((AttributesOf(folder + "/" + name) & FILE_ATTRIBUTE_HIDDEN) != 0) hidden.push_back(name);
  }
  return hidden;
}

using OutputFileTest = testing::EngineTest;

TEST_F(OutputFileTest, ANewFileIsWrittenHiddenBesideItsNameAndNamedWhenComplete) {
  const Directory folder = Directory::Open(dest_);
  OutputFile out(folder, "a.txt", dest_ + "/a.txt");
  out.Write("neu", 3);
  const Names hidden = HiddenFiles(dest_);
  // An ASSERT, because hidden[0] is read next and must exist.
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].rfind("~ordnerpack-", 0), 0u) << hidden[0];
  EXPECT_FALSE(testing::Exists(dest_ + "/a.txt"));
  out.Commit();
  EXPECT_EQ(FolderNames(dest_), Names{"a.txt"});
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "neu");
  EXPECT_EQ(RightsOf(dest_ + "/a.txt"), RightsOfANewFile());  // no longer hidden
}

TEST_F(OutputFileTest, AFileNeverCommittedLeavesNothing) {
  const Directory folder = Directory::Open(dest_);
  WriteFile(dest_ + "/a.txt", "alt");
  {
    // The end of this block destroys the file without a Commit, so the checks after it see what
    // the destructor leaves behind.
    OutputFile out(folder, "a.txt", dest_ + "/a.txt");
    out.Write("halb", 4);
  }
  EXPECT_EQ(FolderNames(dest_), Names{"a.txt"});
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "alt");
}

TEST_F(OutputFileTest, AHiddenOrSystemArchiveIsReplacedAndKeepsItsAttributes) {
  WriteFile(source_ + "/a.txt", "abc");
  for (const DWORD attribute : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                                DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attribute);
    WriteFile(archive_, "ein altes, längeres Archiv");
    // Windows denies a plain CREATE_ALWAYS on a hidden or system file unless the same attributes
    // are passed, so simply overwriting the archive would fail here.
    SetAttributes(archive_, attribute);
    ASSERT_EQ(PackError(), "");
    EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));
    // Only these two bits are compared, as the file system may set others, such as the archive
    // bit, by itself.
    EXPECT_EQ(AttributesOf(archive_) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), attribute);
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
    // Clears the attributes again, so that the next round can write its old archive in the
    // ordinary way.
    SetAttributes(archive_, FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(OutputFileTest, AReadOnlyArchiveFailsThePackAndStays) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(archive_, "alt");
  SetAttributes(archive_, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(PackError(), "Die Archivdatei »" + archive_ +
                             "« ist schreibgeschützt und kann nicht ersetzt werden.");
  EXPECT_EQ(ReadFile(archive_), "alt");
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
}

TEST_F(OutputFileTest, WhileAPackRunsTheOldArchiveStaysWholeUnderItsName) {
  WriteFile(source_ + "/a.txt", "1");
  WriteFile(source_ + "/b.txt", "2");
  WriteFile(archive_, "altes Archiv");
  Names hidden_meanwhile;
  std::string old_meanwhile;
  // Called from inside the running pack, the one moment when the temporary file and the old
  // archive exist side by side. It only records what it sees; the checks follow after the run.
  // Were it never called, hidden_meanwhile would stay empty and the size check would fail.
  progress_.on_yield = [&] {
    hidden_meanwhile = HiddenFiles(tmp_.path());
    old_meanwhile = ReadFile(archive_);
    progress_.stop = true;  // and then the run is stopped
  };
  EXPECT_EQ(PackError(), "Das Packen wurde abgebrochen.");
  ASSERT_EQ(hidden_meanwhile.size(), 1u);
  EXPECT_EQ(hidden_meanwhile[0].rfind("~ordnerpack-", 0), 0u);
  EXPECT_EQ(old_meanwhile, "altes Archiv");
  EXPECT_EQ(ReadFile(archive_), "altes Archiv");
  EXPECT_TRUE(HiddenFiles(tmp_.path()).empty());
}

TEST_F(OutputFileTest, UnpackStopsAtAReadOnlyFileAndKeepsItAndTheEntriesBefore) {
  WriteFile(dest_ + "/b.txt", "meins");
  SetAttributes(dest_ + "/b.txt", FILE_ATTRIBUTE_READONLY);
  WriteFile(dest_ + "/versteckt.txt", "alt");
  SetAttributes(dest_ + "/versteckt.txt", FILE_ATTRIBUTE_HIDDEN);
  // Entries are unpacked in the archive's order: versteckt.txt and a.txt are written, b.txt fails
  // on the read-only file, and c.txt is never reached, which is why it is missing from the last
  // listing.
  WriteFile(
      archive_,
      ArchiveBytes({{"versteckt.txt", "neu"}, {"a.txt", "1"}, {"b.txt", "2"}, {"c.txt", "3"}}));
  EXPECT_EQ(UnpackError(),
            "Die Datei »" + dest_ + "/b.txt« ist schreibgeschützt und kann nicht ersetzt werden.");
  EXPECT_EQ(ReadFile(dest_ + "/b.txt"), "meins");
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "1");
  // A hidden file is replaced, and stays hidden.
  EXPECT_EQ(ReadFile(dest_ + "/versteckt.txt"), "neu");
  // The system call returns all bits set for a missing file, so this check means something only
  // together with the content check before it.
  EXPECT_NE(AttributesOf(dest_ + "/versteckt.txt") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt", "versteckt.txt"}));
}

TEST_F(OutputFileTest, AFileThatTakesTheNameWhileAKeepingUnpackWritesStays) {
  const Directory folder = Directory::Open(dest_);
  {
    OutputFile out(folder, "a.txt", dest_ + "/a.txt", OutputFile::IfTaken::kLeave);
    out.Write("neu", 3);
    // The name is free when the OutputFile is created and taken before Commit, so only a check
    // made at the moment of naming can notice it. With kLeave, Commit then gives up its own file
    // and reports that through left_taken_name().
    WriteFile(dest_ + "/A.TXT", "kam dazwischen");  // one file here, whatever the case
    out.Commit();
    EXPECT_TRUE(out.left_taken_name());
  }
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "kam dazwischen");
  EXPECT_EQ(FolderNames(dest_), Names{"A.TXT"});  // nothing hidden left
}

}  // namespace
}  // namespace ordnerpack
