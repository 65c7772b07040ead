// SPDX-License-Identifier: GPL-3.0-or-later
// Archives from anywhere: whatever the bytes say, nothing outside the
// destination changes, no temporary file stays, and a damaged archive is an
// error with a message, never a success.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive/reader.h"
#include "platform/bytes/memory_bytes.h"
#include "platform/text/error.h"
#include "platform/text/file_names.h"
#include "tests/support/engine_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Entry;
using testing::ErrorOf;
using testing::FolderNames;
using testing::Int16;
using testing::Int32;
using testing::ReadFile;
using testing::TreeNames;
using testing::WriteFile;
using Names = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// A backslash as messages show it: escaped where a name may hold one, as
// it is where it separates folders (Windows).
std::string ShownBackslash() { return BackslashSeparatesFolders() ? "\\" : "\\\\"; }

// Bytes typed one by one, NUL included.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
  // Built from the range, not from a C string, so a zero byte does not end it: {0x05, 0x00} gives
  // two bytes.
  return std::string(bytes.begin(), bytes.end());
}

// Splits the temporary folder in two: what lies below "ziel/" is compared by name and content, the
// rest by name alone. A test can so demand an exact result inside and no new or lost name outside.
class HostileArchiveTest : public testing::EngineTest {
 protected:
  // rfind from position 0 tests for a prefix. The slash belongs to it: a sibling such as "ziel2/x"
  // still counts as outside.
  Names OutsideTree() const {
    Names names;
    for (const auto& n : TreeNames(tmp_.path())) {
      if (n.rfind("ziel/", 0) != 0) names.push_back(n);
    }
    return names;
  }
  // The map sorts by name, so comparing two results does not depend on the order in which the
  // folder is listed.
  Files DestinationFiles() const {
    Files files;
    for (const auto& name : FolderNames(dest_)) files[name] = ReadFile(dest_ + "/" + name);
    return files;
  }
  // Without this, "gut.txt" from one case would turn up among the files of the next.
  void FreshDestination() {
    std::filesystem::remove_all(dest_);
    tmp_.MakeFolder("ziel");
  }
  // What list says of `bytes`, read from memory under the archive's name.
  std::string ListError(const std::string& bytes) const {
    // The entries are dropped, as the message alone matters here. Passing archive_ as the name
    // makes it comparable word for word with the message of the unpack.
    return ErrorOf([&] {
      MemorySource source(bytes);
      ListArchiv(source, archive_, [](const ArchiveEntry&) {});
    });
  }
  // `name` goes in as given, so the caller writes it the way messages show it: the NUL case passes
  // "a\\000.txt", not the raw byte.
  std::string Unsafe(const std::string& entry, const std::string& name) const {
    return "Das Archiv »" + archive_ + "« enthält in " + entry + " den unzulässigen Dateinamen »" +
           name + "«; es wird nichts außerhalb des Zielordners geschrieben.";
  }
};

// An error and a filled files_after go together: when entry 2 is refused, the sound entry 1 has
// already been written and stays.
struct HostileCase {
  const char* title;
  std::string bytes;
  std::string error;  // the whole message; "" when the archive unpacks
  Files files_after;  // the destination afterwards: name and content
};

TEST_F(HostileArchiveTest, EachCaseEndsAsExpectedAndTouchesNothingOutside) {
  // The second half of an entry, for the case that writes its name length of 0 by hand: content
  // length 1 in four bytes, then the content.
  const std::string one_byte = Int32(1) + "x";
  // Numbers are stored low byte first: FD FF FF FF is -3, FF 7F is 32767. With a count of 2, the 7
  // bytes of Entry("a", "") are refused before any entry is read. The 13 bytes of "a.txt" plus one
  // zero pass that check and fail in entry 2, so "a.txt" stays.
  const HostileCase cases[] = {
      {"empty name", Int32(1) + Int16(0) + one_byte, Unsafe("Eintrag 1 von 1", ""), {}},
      {"dot", Int32(1) + Entry(".", "x"), Unsafe("Eintrag 1 von 1", "."), {}},
      {"dot dot", Int32(1) + Entry("..", "x"), Unsafe("Eintrag 1 von 1", ".."), {}},
      {"parent path",
       Int32(1) + Entry("../draussen.txt", "x"),
       Unsafe("Eintrag 1 von 1", "../draussen.txt"),
       {}},
      {"absolute path", Int32(1) + Entry("/tmp/x", "x"), Unsafe("Eintrag 1 von 1", "/tmp/x"), {}},
      {"sub folder", Int32(1) + Entry("a/b", "x"), Unsafe("Eintrag 1 von 1", "a/b"), {}},
      {"backslash",
       Int32(1) + Entry("..\\x", "x"),
       Unsafe("Eintrag 1 von 1", ".." + ShownBackslash() + "x"),
       {}},
      {"drive colon", Int32(1) + Entry("C:x", "x"), Unsafe("Eintrag 1 von 1", "C:x"), {}},
      {"NUL byte",
       Int32(1) + Entry(std::string("a\0.txt", 6), "x"),
       Unsafe("Eintrag 1 von 1", "a\\000.txt"),
       {}},
      {"unsafe after safe",
       Int32(2) + Entry("gut.txt", "1") + Entry("../x", "2"),
       Unsafe("Eintrag 2 von 2", "../x"),
       {{"gut.txt", "1"}}},
      {"negative count",
       Bytes({0xFD, 0xFF, 0xFF, 0xFF}),
       Damaged("Die Anzahl der Einträge ist negativ (-3)"),
       {}},
      {"huge count",
       Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + Entry("a", "b"),
       Damaged("Es gibt 2147483647 Einträge an, ist dafür aber viel zu kurz"),
       {}},
      {"count larger than one entry can fill",
       Int32(2) + Entry("a", ""),
       Damaged("Es gibt 2 Einträge an, ist dafür aber viel zu kurz"),
       {}},
      {"count of two bytes", Bytes({0x01, 0x00}), Damaged("Die Anzahl der Einträge fehlt"), {}},
      {"negative name length",
       Int32(1) + Bytes({0xFF, 0xFF}) + "abcdef",
       Damaged("Eintrag 1 von 1 hat eine negative Namenslänge (-1)"),
       {}},
      {"huge name length",
       Int32(1) + Bytes({0xFF, 0x7F}) + "abcdef",
       Damaged("Der Name von Eintrag 1 von 1 ist unvollständig (32767 Bytes angegeben, 6 "
               "vorhanden)"),
       {}},
      {"negative content length",
       Int32(1) + Int16(1) + "a" + Bytes({0xFB, 0xFF, 0xFF, 0xFF}) + "x",
       Damaged("Eintrag 1 von 1 (»a«) hat eine negative Inhaltslänge (-5)"),
       {}},
      {"two gigabyte claim",
       Int32(1) + Int16(1) + "a" + Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "abcdefghij",
       Damaged("Der Inhalt von Eintrag 1 von 1 (»a«) ist unvollständig (2147483647 Bytes "
               "angegeben, 10 vorhanden)"),
       {}},
      {"count larger than entries, one byte left",
       Int32(2) + Entry("a.txt", "1") + std::string(1, '\0'),
       Damaged("Eintrag 2 von 2 ist unvollständig: Die Länge des Namens fehlt"),
       {{"a.txt", "1"}}},
      {"content length cut short",
       Int32(1) + Int16(3) + "abc" + Bytes({0x05, 0x00}),
       Damaged("Eintrag 1 von 1 (»abc«) ist unvollständig: Die Länge des Inhalts fehlt"),
       {}},
      {"hidden name is a plain name", Int32(1) + Entry(".profil", "x"), "", {{".profil", "x"}}},
      {"duplicate names: the last wins",
       Int32(2) + Entry("a", "1") + Entry("a", "2"),
       "",
       {{"a", "2"}}},
      {"empty archive with trailing bytes", Int32(0) + "zzz", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    FreshDestination();
    WriteFile(archive_, c.bytes);
    // Taken after the archive is written, so that its file stands in both lists and a difference
    // can come from the unpack alone.
    const Names outside_before = OutsideTree();
    EXPECT_EQ(UnpackError(), c.error);
    // list reads the same way and fails the same way.
    EXPECT_EQ(ListError(c.bytes), c.error);
    // Equality covers leftovers too: a temporary file in the destination would be one name too
    // many.
    EXPECT_EQ(DestinationFiles(), c.files_after);
    EXPECT_EQ(OutsideTree(), outside_before);
  }
}

TEST_F(HostileArchiveTest, EveryTruncationFailsCleanly) {
  // 52 bytes: 4 for the count, then entries of 27, 10 and 11. "eins.txt" is complete from 31 bytes
  // on, "zwei" from 41, and "drei" at the full 52, which the loop does not reach.
  const std::string full =
      ArchiveBytes({{"eins.txt", "erster Inhalt"}, {"zwei", ""}, {"drei", "3"}});
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE("truncated to " + std::to_string(length) + " bytes");
    FreshDestination();
    WriteFile(archive_, full.substr(0, length));
    const std::string error = UnpackError();
    // Each says where the archive ends; the start is the same for all.
    EXPECT_EQ(error.rfind("Das Archiv »" + archive_ + "« ist beschädigt: ", 0), 0u) << error;
    // Complete entries before the cut stay; nothing else, no temporary file.
    for (const auto& name : FolderNames(dest_)) {
      // Allows these names without demanding them, since a short cut leaves neither.
      EXPECT_TRUE(name == "eins.txt" || name == "zwei") << name;
    }
    EXPECT_EQ(ListError(full.substr(0, length)), error);
  }
  // The counterpart to the loop: the uncut bytes must unpack, or the failures above would prove
  // nothing about the cuts. The destination is not emptied first, so files left by the last cut
  // must not get in the way.
  WriteFile(archive_, full);
  EXPECT_EQ(UnpackError(), "");
  EXPECT_EQ(FolderNames(dest_), (Names{"drei", "eins.txt", "zwei"}));
}

TEST_F(HostileArchiveTest, AnEntryNamedLikeAnExistingFolderFails) {
  tmp_.MakeFolder("ziel/ordner");
  // A file inside shows whether the folder was emptied or replaced, which its name alone would
  // not.
  WriteFile(dest_ + "/ordner/drin.txt", "bleibt");
  WriteFile(archive_, ArchiveBytes({{"ordner", "x"}}));
  EXPECT_EQ(UnpackError(),
            "Die Datei »" + dest_ +
                "/ordner« kann nicht angelegt werden: Es gibt dort bereits einen Ordner dieses "
                "Namens.");
  EXPECT_EQ(ReadFile(dest_ + "/ordner/drin.txt"), "bleibt");
  // The folder as the sole name also means that the failed entry left no temporary file beside it.
  EXPECT_EQ(FolderNames(dest_), (Names{"ordner"}));
}

}  // namespace
}  // namespace ordnerpack
