// SPDX-License-Identifier: GPL-3.0-or-later
// An archive written chunk by chunk on a thread of its own, on its own: one
// chunk in flight and the next waiting for it, a failure at chunk k, the
// destructor while the writing thread is blocked in a write, a thread the
// system refuses. A FIFO that the test reads at its own pace blocks the
// writing thread; a file-size limit (RLIMIT_FSIZE) fails a chunk.
#include "platform/concurrency/background_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <string>

#include "platform/files/output_file.h"
#include "platform/text/error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_limit.h"

namespace ordnerpack {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TempFolder;

// Larger than a pipe holds, so that a write to a FIFO nobody reads blocks.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// Chunk `i`: bytes that differ from chunk to chunk.
std::string ChunkOf(int i) {
  std::string bytes(kChunk, '\0');
  for (std::size_t b = 0; b < kChunk; ++b)
    bytes[b] = static_cast<char>(b * 7 + static_cast<std::size_t>(i) * 13);
  return bytes;
}

class BackgroundWritesTest : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string fifo_ = tmp_ / "fifo";
  int reader_ = -1;

  ~BackgroundWritesTest() override {
    if (reader_ >= 0) ::close(reader_);
  }
  // A FIFO with this test at its reading end, written in place.
  std::unique_ptr<OutputFile> OpenFifo() {
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    ::fcntl(reader_, F_SETFL, 0);
    return OutputFile::ForArchive(fifo_);
  }
  std::string ReadFromFifo(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size;) {
      const ssize_t n = ::read(reader_, &bytes[at], size - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    return bytes;
  }
};

TEST_F(BackgroundWritesTest, TheNextChunkWaitsUntilTheOneInFlightIsWritten) {
  const auto out = OpenFifo();
  BackgroundWrites writes(*out);
  ASSERT_TRUE(writes.threaded());
  const std::string first = ChunkOf(1);
  const std::string second = ChunkOf(2);
  writes.Start(first.data(), first.size());  // returns at once, while the FIFO is full
  auto next = std::async(std::launch::async, [&] { writes.Start(second.data(), second.size()); });
  EXPECT_EQ(next.wait_for(100ms), std::future_status::timeout)
      << "a second chunk started before the first was written";
  EXPECT_TRUE(ReadFromFifo(kChunk) == first);
  next.get();
  auto rest = std::async(std::launch::async, [&] { return ReadFromFifo(kChunk); });
  writes.Wait();
  EXPECT_TRUE(rest.get() == second);
}

// Under a file-size limit of k − 1 chunks, chunk k fails. The failure comes
// at the next call, and no chunk after it is written, even once the limit
// would allow it.
TEST_F(BackgroundWritesTest, AFailureAtChunkKEndsTheWritingThere) {
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  for (const int k : {1, 2, 4}) {
    SCOPED_TRACE("failure at chunk " + std::to_string(k));
    const std::string archive = tmp_ / ("archiv" + std::to_string(k) + ".dat");
    const auto out = OutputFile::ForArchive(archive);
    std::string failure;
    {
      BackgroundWrites writes(*out);
      const rlimit limit{(k - 1) * kChunk, before.rlim_max};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
      std::vector<std::string> chunks;
      for (int i = 1; i <= k + 2; ++i) chunks.push_back(ChunkOf(i));
      int failed_at = 0;
      for (int i = 1; i <= k + 2 && failed_at == 0; ++i) {
        try {
          writes.Start(chunks[i - 1].data(), kChunk);
        } catch (const Error& e) {
          failure = e.what();
          failed_at = i;
        }
      }
      ::setrlimit(RLIMIT_FSIZE, &before);
      EXPECT_EQ(failed_at, k + 1) << "the failure of chunk k comes at the call after it";
      EXPECT_THROW(writes.Wait(), Error);
    }
    EXPECT_NE(failure, "");
    out->Commit();
    std::string expected;
    for (int i = 1; i < k; ++i) expected += ChunkOf(i);
    const std::string written = ReadFile(archive);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
  }
  std::signal(SIGXFSZ, previous_handler);
}

// The chunk in progress is written whole before the destructor returns: its
// bytes must stay where they are until then.
TEST_F(BackgroundWritesTest, TheDestructorWaitsForAThreadBlockedInAWrite) {
  const auto out = OpenFifo();
  auto writes = std::make_unique<BackgroundWrites>(*out);
  const std::string chunk = ChunkOf(3);
  writes->Start(chunk.data(), chunk.size());
  auto gone = std::async(std::launch::async, [&] { writes.reset(); });
  EXPECT_EQ(gone.wait_for(100ms), std::future_status::timeout)
      << "the destructor returned while the chunk was still being written";
  EXPECT_TRUE(ReadFromFifo(kChunk) == chunk);
  gone.get();
}

// Without the thread each chunk is written when it is started, and its
// failure comes from that call.
TEST_F(BackgroundWritesTest, WithoutItsThreadEachChunkIsWrittenAtOnce) {
  const std::string archive = tmp_ / "archiv.dat";
  std::string why_not;
  const auto failure = testing::WithThreadLimit(
      0,
      [&]() -> std::string {
        const auto out = OutputFile::ForArchive(archive);
        BackgroundWrites writes(*out);
        if (writes.threaded()) return "a thread was started";
        const std::string first = ChunkOf(1);
        const std::string second = ChunkOf(2);
        writes.Start(first.data(), kChunk);
        writes.Start(second.data(), kChunk);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2 * kChunk, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
          writes.Start(first.data(), kChunk);
          return "a chunk past the file-size limit was written";
        } catch (const Error&) {
        }
        out->Commit();
        return ReadFile(archive) == first + second ? "" : "the archive holds other bytes";
      },
      why_not);
  if (!failure) GTEST_SKIP() << why_not;
  EXPECT_EQ(*failure, "");
}

}  // namespace
}  // namespace ordnerpack
