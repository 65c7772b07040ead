// SPDX-License-Identifier: GPL-3.0-or-later
// A file as a byte source: whatever mix of looking ahead, reading, passing
// over and copying, the bytes come in order, each once, from a regular file
// and from a stream, into memory and into another file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/bytes/memory_bytes.h"
#include "platform/files/directory.h"
#include "platform/files/input_file.h"
#include "platform/files/output_file.h"
#include "platform/text/translate.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {
namespace {

// Bytes that differ from block to block, so that a piece out of place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 1000);
  return bytes;
}

// Every byte of `in` but 100 passed over, taken by each of the ways a
// source has, in turn, and gathered in the order they came; the last part
// is copied into a file or into memory.
constexpr std::size_t kSkipped = 100;

class ByteSourceTest : public ::testing::Test {
 protected:
  std::string TakeInEveryWay(ByteSource& in, bool into_file) {
    std::string got;
    got += std::string(in.Peek(10).substr(0, 10));
    in.Consume(10);
    char buffer[20];
    EXPECT_EQ(in.Read(buffer, sizeof buffer, sizeof buffer), sizeof buffer);
    got.append(buffer, sizeof buffer);
    // Looked at, half taken: the other half must come next.
    got += std::string(in.Peek(40).substr(0, 20));
    in.Consume(20);
    skipped_at_ = got.size();
    EXPECT_EQ(in.Skip(kSkipped), static_cast<std::int64_t>(kSkipped));
    MemorySink middle;
    EXPECT_EQ(in.CopyTo(middle, 300000, {}), 300000);
    got += middle.bytes();
    got += std::string(in.Peek(5).substr(0, 5));
    in.Consume(5);
    const auto rest = static_cast<std::int64_t>(bytes_.size() - got.size() - kSkipped);
    if (!into_file) {
      MemorySink memory;
      EXPECT_EQ(in.CopyTo(memory, rest, {}), rest);
      return got + memory.bytes();
    }
    const Directory folder = Directory::Open(tmp_.path());
    OutputFile file(folder, "ziel.bin", tmp_ / "ziel.bin");
    EXPECT_EQ(in.CopyTo(file, rest, {}), rest);
    file.Commit();
    return got + ReadFile(tmp_ / "ziel.bin");
  }
  // What TakeInEveryWay must give.
  std::string Expected() const {
    return bytes_.substr(0, skipped_at_) + bytes_.substr(skipped_at_ + kSkipped);
  }

  TempFolder tmp_;
  const std::string bytes_ = Pattern(700000);
  std::size_t skipped_at_ = 0;
};

TEST_F(ByteSourceTest, ARegularFileGivesItsBytesInOrderWhicheverWayTheyAreTaken) {
  const std::string path = tmp_ / "quelle.bin";
  WriteFile(path, bytes_);
  for (const bool into_file : {true, false}) {
    SCOPED_TRACE(into_file ? "rest into a file" : "rest into memory");
    InputFile in = InputFile::OpenPlain(path, TrNoop("Die Datei"));
    EXPECT_EQ(in.remaining(), static_cast<std::int64_t>(bytes_.size()));
    const std::string got = TakeInEveryWay(in, into_file);
    EXPECT_TRUE(got == Expected());
    EXPECT_EQ(in.remaining(), 0);
  }
}

TEST_F(ByteSourceTest, AStreamGivesItsBytesInOrderWhicheverWayTheyAreTaken) {
  for (const bool into_file : {true, false}) {
    SCOPED_TRACE(into_file ? "rest into a file" : "rest into memory");
    const std::string fifo = tmp_ / (into_file ? "rohr1" : "rohr2");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      std::ofstream out(fifo, std::ios::binary);
      out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    });
    {
      ArchiveInput opened = InputFile::ForArchive(fifo, ArchiveStreams::kRead);
      ASSERT_EQ(opened.kind, ArchiveKind::kStream);
      InputFile& in = *opened.file;
      EXPECT_FALSE(in.remaining());
      std::string got;
      EXPECT_EQ(ErrorOf([&] { got = TakeInEveryWay(in, into_file); }), "");
      EXPECT_TRUE(got == Expected());
      // Nothing is left, and the writer ends only when everything is read.
      char after[64 * 1024];
      std::size_t left = 0;
      while (const std::size_t n = in.Read(after, sizeof after, 1)) left += n;
      EXPECT_EQ(left, 0u);
    }
    writer.join();
  }
}

// The plain forms over Peek and Consume, as memory has them.
TEST_F(ByteSourceTest, MemoryGivesItsBytesInOrderWhicheverWayTheyAreTaken) {
  for (const auto length : {MemorySource::Length::kKnown, MemorySource::Length::kUnknown}) {
    MemorySource in(bytes_, length);
    const std::string got = TakeInEveryWay(in, false);
    EXPECT_TRUE(got == Expected());
    // At the end, every way gives nothing more.
    char after = 0;
    EXPECT_EQ(in.Read(&after, 1, 1), 0u);
    EXPECT_EQ(in.Skip(5), 0);
    MemorySink more;
    EXPECT_EQ(in.CopyTo(more, 5, {}), 0);
    EXPECT_EQ(in.Peek(1), "");
  }
}

}  // namespace
}  // namespace ordnerpack::testing
