// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking writes small files on several threads and names them in archive
// order. Whatever fails at entry k, and wherever k falls against that work
// (before any thread has a file, while earlier files are still unnamed,
// right after a large file written by the unpacker itself, past the window
// of files in flight, at the last entry), the result is that of a run that
// does one entry after the other: entries 1 … k−1 under their names with
// their bytes, reported done in order, and nothing of k and beyond.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive/unpack.h"
#include "platform/files/input_file.h"
#include "platform/files/listing.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/file_size_limit.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ErrorOf;
using testing::FolderNames;
using testing::ProgressReport;
using testing::ReadFile;
using testing::WriteFile;

constexpr int kEntries = 200;
constexpr int kLargeEntry = 5;  // more than the buffered size: written by the unpacker

std::string NameOf(int entry) {
  char name[16];
  std::snprintf(name, sizeof name, "e%03d", entry);
  return name;
}

std::string ContentOf(int entry, std::size_t size) {
  std::string content(size, static_cast<char>('a' + entry % 26));
  content.replace(0, std::min<std::size_t>(size, 3), NameOf(entry).substr(1), 0,
                  std::min<std::size_t>(size, 3));
  return content;
}

struct Archive {
  std::vector<std::pair<std::string, std::string>> entries;
  int lying_entry = 0;  // this entry claims `claimed` bytes of content
  std::int32_t claimed = 0;
  std::size_t cut_at = std::string::npos;  // bytes kept of the archive

  std::string Bytes() const;
};

// Where entry k's content begins in the archive.
std::size_t ContentStart(const Archive& archive, int k) {
  std::size_t at = 4;
  for (int e = 1; e <= k; ++e) {
    at += 2 + archive.entries[e - 1].first.size() + 4;
    if (e < k) at += archive.entries[e - 1].second.size();
  }
  return at;
}

std::string Archive::Bytes() const {
  std::string bytes = ArchiveBytes(entries);
  if (lying_entry > 0) {
    bytes.replace(ContentStart(*this, lying_entry) - 4, 4, testing::Int32(claimed));
  }
  return bytes.substr(0, cut_at);
}

// Entries 1 … kEntries of 100 bytes, entry kLargeEntry of 70 KiB.
Archive Usual() {
  Archive archive;
  for (int e = 1; e <= kEntries; ++e) {
    archive.entries.emplace_back(NameOf(e), ContentOf(e, e == kLargeEntry ? 70 * 1024 : 100));
  }
  return archive;
}

class FailurePositionTest : public testing::EngineTest {
 protected:
  // In a folder of `files` files, each kind of change at each of `turns`.
  void ExpectPackedOrFailedAsAtItsTurn(int files, std::initializer_list<int> turns) {
    struct Change {
      const char* title;
      std::function<void(const std::string& file)> change;
      bool fails;
    };
    const Change changes[] = {
        {"it vanishes", [](const std::string& f) { ::unlink(f.c_str()); }, true},
        {"it is rewritten with as many bytes",
         [](const std::string& f) { WriteFile(f, std::string(100, 'n')); }, false},
        {"it grows", [](const std::string& f) { WriteFile(f, std::string(300, 'g')); }, false},
        {"another file is renamed over it",
         [this](const std::string& f) {
           WriteFile(tmp_ / "neu", std::string(100, 'r'));
           ::rename((tmp_ / "neu").c_str(), f.c_str());
         },
         false},
    };
    for (const auto& c : changes) {
      for (const int k : turns) {
        SCOPED_TRACE(std::string(c.title) + ", k = " + std::to_string(k));
        std::filesystem::remove_all(source_);
        tmp_.MakeFolder("quelle");
        ::unlink(archive_.c_str());
        for (int f = 1; f <= files; ++f) WriteFile(source_ + "/" + NameOf(f), ContentOf(f, 100));
        const Names order = SourceOrder();
        const std::string changed = source_ + "/" + order[k - 1];
        progress_ = testing::RecordingProgress();
        progress_.on_yield = [&, k] {
          if (progress_.yields == k - 1) c.change(changed);
        };
        const std::string error = PackError();
        if (c.fails) {
          EXPECT_EQ(error,
                    "Die Datei »" + changed +
                        "« kann nicht gelesen werden: Datei oder Verzeichnis nicht gefunden.");
          EXPECT_EQ(progress_.reports.size(), static_cast<std::size_t>(k - 1));
          EXPECT_FALSE(std::filesystem::exists(archive_));
        } else {
          EXPECT_EQ(error, "");
          EXPECT_EQ(ReadFile(archive_), ArchiveOfSource());
        }
      }
    }
  }

  // Unpacks the archive from standard input, fed through a stream socket,
  // whose feeder learns of an unpack that stopped reading without a signal.
  std::string UnpackFromStream(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const int saved_stdin = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    std::thread feeder([&bytes, out = fds[1]] {
      std::size_t at = 0;
      while (at < bytes.size()) {
        const ssize_t put = ::send(out, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
      }
      ::close(out);
    });
    std::string error = ErrorOf([&] {
      InputFile in = InputFile::StandardInput("-", "Die Archivdatei");
      ExtractFilesFromInput(in, "-", dest_, progress_);
    });
    ::dup2(saved_stdin, STDIN_FILENO);  // the last reader of the socket goes
    ::close(saved_stdin);
    feeder.join();
    return error;
  }
};

struct FailureKind {
  const char* title;
  // Makes entry k fail; returns the message the unpack must fail with (a
  // prefix where it ends in numbers of the system's).
  std::function<std::string(int k, Archive&)> arrange;
  bool from_stream = false;
  std::optional<rlim_t> file_size_limit = std::nullopt;
  // An old file stays at entry k's name.
  bool keeps_old_file = false;
};

TEST_F(FailurePositionTest, AFailureAtEntryKLeavesExactlyTheEntriesBeforeIt) {
  const auto label = [](int k) {
    return "Eintrag " + std::to_string(k) + " von " + std::to_string(kEntries);
  };
  const FailureKind kinds[] = {
      {"the archive ends inside entry k",
       [&](int k, Archive& a) {
         a.lying_entry = k;
         a.claimed = 1000000;
         std::string damaged =
             Damaged("Der Inhalt von " + label(k) + " (»" + NameOf(k) + "«) ist unvollständig");
         damaged.pop_back();  // the numbers follow
         return damaged;
       }},
      {"the archive on a stream ends inside entry k",
       [](int k, Archive& a) {
         // A stream's length is not known: the missing bytes are missed
         // when they are read.
         a.lying_entry = k;
         a.claimed = 60000;
         a.cut_at = ContentStart(a, k) + 10;
         return std::string("Das Archiv »-« ist beschädigt: Die Datei endet vorzeitig.");
       },
       true},
      {"entry k has a name outside the folder",
       [&](int k, Archive& a) {
         a.entries[k - 1].first = "../" + NameOf(k);
         return "Das Archiv »" + archive_ + "« enthält in " + label(k) +
                " den unzulässigen Dateinamen »../" + NameOf(k) +
                "«; es wird nichts außerhalb des Zielordners geschrieben.";
       }},
      {"the disk is full at a small entry k",
       [this](int k, Archive& a) {
         a.entries[kLargeEntry - 1].second = ContentOf(kLargeEntry, 100);
         a.entries[k - 1].second = ContentOf(k, 2000);
         return "Die Datei »" + dest_ + "/" + NameOf(k) +
                "« kann nicht geschrieben werden: Die Datei wird zu groß.";
       },
       false, 1000},
      {"the disk is full at a large entry k",
       [this](int k, Archive& a) {
         a.entries[k - 1].second = ContentOf(k, 100000);
         return "Die Datei »" + dest_ + "/" + NameOf(k) +
                "« kann nicht geschrieben werden: Die Datei wird zu groß.";
       },
       false, 80000},
      {"a read-only file has entry k's name",
       [this](int k, Archive&) {
         const std::string old = dest_ + "/" + NameOf(k);
         WriteFile(old, "alt");
         ::chmod(old.c_str(), 0444);
         return "Die Datei »" + old + "« ist schreibgeschützt und kann nicht ersetzt werden.";
       },
       false, std::nullopt, true},
      {"a stop is asked for after entry k−1",
       [this](int k, Archive&) {
         progress_.on_yield = [this, k] {
           if (progress_.yields == k - 1) progress_.stop = true;
         };
         return std::string("Das Entpacken wurde abgebrochen.");
       }},
  };
  // Before any thread has a file, while the first files are unnamed, right
  // after the large entry, within and past the window of files in flight,
  // and at the last entry.
  const int positions[] = {1, 3, kLargeEntry + 1, 40, 130, kEntries};
  for (const auto& kind : kinds) {
    for (const int k : positions) {
      // A stop is asked for after an entry: the first one always unpacks.
      if (k == 1 && std::string(kind.title).find("stop") != std::string::npos) continue;
      SCOPED_TRACE(std::string(kind.title) + ", k = " + std::to_string(k));
      std::filesystem::remove_all(dest_);
      tmp_.MakeFolder("ziel");
      progress_ = testing::RecordingProgress();
      Archive archive = Usual();
      const std::string expected = kind.arrange(k, archive);
      WriteFile(archive_, archive.Bytes());
      std::string error;
      {
        std::optional<testing::FileSizeLimit> limit;
        if (kind.file_size_limit) limit.emplace(*kind.file_size_limit);
        error = kind.from_stream ? UnpackFromStream(archive.Bytes()) : UnpackError();
      }
      EXPECT_EQ(error.substr(0, expected.size()), expected) << error;

      Names before_k;
      std::vector<ProgressReport> reports;
      for (int e = 1; e < k; ++e) {
        before_k.push_back(NameOf(e));
        reports.push_back({e, kEntries});
      }
      if (kind.keeps_old_file) before_k.push_back(NameOf(k));
      ASSERT_EQ(FolderNames(dest_), before_k);
      for (int e = 1; e < k; ++e) {
        ASSERT_EQ(ReadFile(dest_ + "/" + NameOf(e)), archive.entries[e - 1].second) << e;
      }
      if (kind.keeps_old_file) {
        EXPECT_EQ(ReadFile(dest_ + "/" + NameOf(k)), "alt");
      }
      EXPECT_EQ(progress_.reports, reports);
    }
  }
}

// The same archive whole unpacks every entry, in order, each reported once.
TEST_F(FailurePositionTest, TheWholeArchiveUnpacksEveryEntryInOrder) {
  const Archive archive = Usual();
  WriteFile(archive_, archive.Bytes());
  ASSERT_EQ(Unpack(), kEntries);
  Names all;
  std::vector<ProgressReport> reports;
  for (int e = 1; e <= kEntries; ++e) {
    all.push_back(NameOf(e));
    reports.push_back({e, kEntries});
    ASSERT_EQ(ReadFile(dest_ + "/" + NameOf(e)), archive.entries[e - 1].second) << e;
  }
  EXPECT_EQ(FolderNames(dest_), all);
  EXPECT_EQ(progress_.reports, reports);
}

// More large entries than files fit in flight come first, written by the
// unpacker itself, and the writer threads start only at the first small one.
TEST_F(FailurePositionTest, LargeEntriesBeforeTheFirstSmallOneUnpackInOrder) {
  Archive archive;
  for (int e = 1; e <= 150; ++e) {
    archive.entries.emplace_back(NameOf(e), ContentOf(e, e <= 70 ? 66 * 1024 : 100));
  }
  WriteFile(archive_, archive.Bytes());
  ASSERT_EQ(Unpack(), 150);
  for (int e = 1; e <= 150; ++e) {
    ASSERT_EQ(ReadFile(dest_ + "/" + NameOf(e)), archive.entries[e - 1].second) << e;
  }
  EXPECT_EQ(progress_.reports.size(), 150U);
}

// Packing reads the coming small files on several threads. A file that
// changes before its turn, wherever its turn falls against that reading
// (the first files, within the window read ahead, past it, the last), is
// packed or fails as the packer's own read at its turn would have it: the
// change is made after the file before it is done, when the readers have
// long read it.
TEST_F(FailurePositionTest, AFileChangedBeforeItsTurnIsPackedOrFailsAsItIsThen) {
  ExpectPackedOrFailedAsAtItsTurn(400, {2, 40, 300, 400});
}

// In a folder this long the watch on it starts while the folder is still
// being listed, on a thread of its own: it must see the same changes.
TEST_F(FailurePositionTest, InALongFolderAChangedFileIsPackedOrFailsAsItIsThen) {
  ExpectPackedOrFailedAsAtItsTurn(static_cast<int>(kManyNames) + 500, {2, 1100, 1524});
}

}  // namespace
}  // namespace ordnerpack
