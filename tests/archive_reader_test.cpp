// SPDX-License-Identifier: GPL-3.0-or-later
// The archive format over bytes in memory: the reader on every cut of a
// sound archive and on damaged fields, from a source that knows its length
// and from one that does not; the writer into memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/reader.h"
#include "archive/writer.h"
#include "platform/bytes/memory_bytes.h"
#include "platform/text/error.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {
namespace {

using Length = MemorySource::Length;
constexpr const char* kShown = "test.dat";

std::string Damaged(const std::string& what) {
  return std::string("Das Archiv »") + kShown + "« ist beschädigt: " + what + ".";
}

// What list gives of `bytes`: the names it visited and its failure ("" for
// none).
struct Listing {
  std::vector<std::string> names;
  std::string error;
};

Listing ListFromMemory(const std::string& bytes, Length length = Length::kKnown) {
  Listing listing;
  MemorySource source(bytes, length);
  listing.error = ErrorOf([&] {
    ListArchiv(source, kShown,
               [&listing](const ArchiveEntry& entry) { listing.names.push_back(entry.name); });
  });
  return listing;
}

// Entries of 8, 4 and 4 bytes of name; 52 bytes in all.
std::string SoundArchive() {
  return ArchiveBytes({{"eins.txt", "erster Inhalt"}, {"zwei", ""}, {"drei", "3"}});
}

// The cuts from `shortest` to `longest` bytes all fail with `what` (where
// "%n" stands for the bytes left after `at`), after listing `listed`
// entries.
struct CutCase {
  std::size_t shortest, longest;
  std::string what;
  std::size_t at;
  std::size_t listed;
};

TEST(ArchiveReader, EveryCutOfASoundArchiveSaysWhereItEnds) {
  const std::string sound = SoundArchive();
  ASSERT_EQ(sound.size(), 52u);
  const CutCase cases[] = {
      {0, 3, "Die Anzahl der Einträge fehlt", 0, 0},
      // Three entries need at least 18 bytes after the count.
      {4, 21, "Es gibt 3 Einträge an, ist dafür aber viel zu kurz", 0, 0},
      {22, 30,
       "Der Inhalt von Eintrag 1 von 3 (»eins.txt«) ist unvollständig (13 Bytes angegeben, %n "
       "vorhanden)",
       18, 0},
      {31, 32, "Eintrag 2 von 3 ist unvollständig: Die Länge des Namens fehlt", 0, 1},
      {33, 36, "Der Name von Eintrag 2 von 3 ist unvollständig (4 Bytes angegeben, %n vorhanden)",
       33, 1},
      {37, 40, "Eintrag 2 von 3 (»zwei«) ist unvollständig: Die Länge des Inhalts fehlt", 0, 1},
      {41, 42, "Eintrag 3 von 3 ist unvollständig: Die Länge des Namens fehlt", 0, 2},
      {43, 46, "Der Name von Eintrag 3 von 3 ist unvollständig (4 Bytes angegeben, %n vorhanden)",
       43, 2},
      {47, 50, "Eintrag 3 von 3 (»drei«) ist unvollständig: Die Länge des Inhalts fehlt", 0, 2},
      {51, 51,
       "Der Inhalt von Eintrag 3 von 3 (»drei«) ist unvollständig (1 Bytes angegeben, 0 "
       "vorhanden)",
       51, 2},
  };
  std::size_t next = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(c.shortest, next) << "the cases leave out a cut";
    next = c.longest + 1;
    for (std::size_t cut = c.shortest; cut <= c.longest; ++cut) {
      SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
      std::string what = c.what;
      if (const auto at = what.find("%n"); at != std::string::npos) {
        what.replace(at, 2, std::to_string(cut - c.at));
      }
      const Listing listing = ListFromMemory(sound.substr(0, cut));
      EXPECT_EQ(listing.error, Damaged(what));
      EXPECT_EQ(listing.names.size(), c.listed);
    }
  }
  EXPECT_EQ(next, sound.size());
  const Listing whole = ListFromMemory(sound);
  EXPECT_EQ(whole.error, "");
  EXPECT_EQ(whole.names, (std::vector<std::string>{"eins.txt", "zwei", "drei"}));
}

// A stream tells nothing in advance: it ends where a read comes short, after
// every entry that is whole before the cut.
TEST(ArchiveReader, EveryCutOfAStreamEndsEarlyAfterTheWholeEntries) {
  const std::string sound = SoundArchive();
  const std::size_t entry_ends[] = {31, 41, 52};
  for (std::size_t cut = 0; cut < sound.size(); ++cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
    std::size_t whole = 0;
    while (whole < 3 && entry_ends[whole] <= cut) ++whole;
    const Listing listing = ListFromMemory(sound.substr(0, cut), Length::kUnknown);
    EXPECT_EQ(listing.error, Damaged("Die Datei endet vorzeitig"));
    EXPECT_EQ(listing.names.size(), whole);
  }
  EXPECT_EQ(ListFromMemory(sound, Length::kUnknown).error, "");
}

struct FieldCase {
  const char* title;
  std::string bytes;
  std::string error;
  std::vector<std::string> listed;  // before the failure
};

TEST(ArchiveReader, DamagedFieldsAreNamedWithTheirEntry) {
  const FieldCase cases[] = {
      {"negative count", Int32(-1), Damaged("Die Anzahl der Einträge ist negativ (-1)"), {}},
      {"negative name length in the second entry",
       Int32(2) + Entry("a", "1") + Int16(-2) + "xxxxxxxx",
       Damaged("Eintrag 2 von 2 hat eine negative Namenslänge (-2)"),
       {"a"}},
      {"negative content length",
       Int32(1) + Int16(1) + "b" + Int32(-7),
       Damaged("Eintrag 1 von 1 (»b«) hat eine negative Inhaltslänge (-7)"),
       {}},
      {"a name shown with its control characters escaped",
       Int32(1) + Int16(3) + "a\nb" + Int32(9) + "kurz",
       Damaged("Der Inhalt von Eintrag 1 von 1 (»a\\nb«) ist unvollständig (9 Bytes angegeben, 4 "
               "vorhanden)"),
       {}},
      {"a name in Windows-1252 shown in UTF-8",
       Int32(1) + Int16(4) +
           "\x80"
           "dat" +
           Int32(-1),
       Damaged("Eintrag 1 von 1 (»€dat«) hat eine negative Inhaltslänge (-1)"),
       {}},
      {"a path as a name",
       Int32(2) + Entry("gut", "") + Entry("../boese", "x"),
       "Das Archiv »test.dat« enthält in Eintrag 2 von 2 den unzulässigen Dateinamen »../boese«; "
       "es wird nichts außerhalb des Zielordners geschrieben.",
       {"gut"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Listing listing = ListFromMemory(c.bytes);
    EXPECT_EQ(listing.error, c.error);
    EXPECT_EQ(listing.names, c.listed);
  }
}

// A content larger than the reader keeps in one piece is copied in blocks,
// with a turn for the caller between them, and arrives whole.
TEST(ArchiveReader, ALargeContentIsCopiedWholeInBlocks) {
  std::string large(1 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  const std::string bytes = ArchiveBytes({{"klein", "abc"}, {"gross", large}, {"danach", "z"}});
  for (const auto length : {Length::kKnown, Length::kUnknown}) {
    MemorySource source(bytes, length);
    ArchiveReader reader(source, kShown);
    ASSERT_EQ(reader.ReadCount(), 3);
    const ArchiveEntry small = reader.ReadEntryHeader(1);
    EXPECT_EQ(reader.ReadBufferedContent(small), "abc");
    const ArchiveEntry big = reader.ReadEntryHeader(2);
    ASSERT_EQ(big.content_length, 1 << 20);
    MemorySink sink;
    int turns = 0;
    reader.CopyContentTo(big, sink, [&turns] { ++turns; });
    EXPECT_TRUE(sink.bytes() == large);
    EXPECT_GT(turns, 0);
    const ArchiveEntry last = reader.ReadEntryHeader(3);
    EXPECT_EQ(last.name, "danach");
    EXPECT_EQ(reader.ReadBufferedContent(last), "z");
    EXPECT_EQ(source.consumed(), bytes.size());
  }
}

// On a stream only the copy finds out that the content is cut short.
TEST(ArchiveReader, AStreamCutInsideALargeContentEndsEarly) {
  const std::string content(200000, 'x');
  const std::string bytes = ArchiveBytes({{"gross", content}}).substr(0, 150000);
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copied" : "skipped");
    MemorySource source(bytes, Length::kUnknown);
    ArchiveReader reader(source, kShown);
    ASSERT_EQ(reader.ReadCount(), 1);
    const ArchiveEntry entry = reader.ReadEntryHeader(1);
    MemorySink sink;
    EXPECT_EQ(ErrorOf([&] {
                if (copy) {
                  reader.CopyContentTo(entry, sink, {});
                } else {
                  reader.SkipContent(entry);
                }
              }),
              Damaged("Die Datei endet vorzeitig"));
    EXPECT_LE(sink.bytes().size(), content.size());
  }
}

// The example of the format: a.txt holding abc packs into these 18 bytes.
TEST(ArchiveWriter, WritesTheFieldsBackToBack) {
  MemorySink sink;
  {
    ArchiveWriter writer(sink);
    writer.WriteCount(1);
    writer.WriteEntryHeader("a.txt", 3);
    MemorySource content("abc");
    EXPECT_TRUE(writer.WriteContent(content, 3, {}));
    writer.Finish();
  }
  EXPECT_EQ(sink.bytes(), std::string("\x01\x00\x00\x00\x05\x00"
                                      "a.txt\x03\x00\x00\x00"
                                      "abc",
                                      18));
}

// A content source that holds more or fewer bytes than announced (a file
// that changed since it was opened) is told, small or large.
TEST(ArchiveWriter, AContentOfAnotherSizeThanAnnouncedIsTold) {
  const std::size_t large = static_cast<std::size_t>(kBufferedContentLimit) * 3;
  struct SizeCase {
    std::size_t announced, held;
    bool fits;
  };
  const SizeCase cases[] = {
      {3, 3, true},
      {3, 2, false},
      {3, 4, false},
      {0, 0, true},
      {0, 1, false},
      {large, large, true},
      {large, large - 1, false},
      {large, large + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.announced) + " announced, " + std::to_string(c.held) + " held");
    const std::string held(c.held, 'q');
    MemorySink sink;
    ArchiveWriter writer(sink);
    MemorySource content(held);
    EXPECT_EQ(writer.WriteContent(content, static_cast<std::int64_t>(c.announced), {}), c.fits);
    writer.Finish();
    if (c.fits) {
      EXPECT_EQ(sink.bytes(), held);
    }
  }
}

}  // namespace
}  // namespace ordnerpack::testing
