// SPDX-License-Identifier: GPL-3.0-or-later
// Pack and unpack through the engine, next to the cheapest peer: reading every
// file and writing its bytes into one file (pack) or into new files (unpack).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "tests/support/quiet_progress.h"
#include "tests/support/temp_folder.h"

namespace {

using ordnerpack::testing::TempFolder;
using ordnerpack::testing::WriteFile;

// A temporary folder with `files` equal-sized files in its subfolder `source`. `tmp` must stay
// declared before `source`, whose initializer uses it.
struct Tree {
  TempFolder tmp;
  std::string source = tmp.MakeFolder("quelle");
  std::vector<std::string> names;
  Tree(int files, std::size_t size) {
    const std::string content(size, 'x');
    for (int i = 0; i < files; ++i) {
      names.push_back("datei" + std::to_string(i) + ".bin");
      WriteFile(source + "/" + names.back(), content);
    }
  }
};

// Writes at the current offset of `out`, so successive calls concatenate files. The caller keeps
// ownership of `out`; the size of `buffer` sets the largest single read.
void CopyFileInto(const std::string& from, int out, std::vector<char>& buffer) {
  const int in = ::open(from.c_str(), O_RDONLY);
  ssize_t got;
  while ((got = ::read(in, buffer.data(), buffer.size())) > 0) {
    if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) break;
  }
  ::close(in);
}

// range(0) is the number of files, range(1) the size of each. The tree is built before the timed
// loop, and the archive lies beside `source`, not in it, so a later iteration does not pack the
// previous archive.
void BM_PackEngine(benchmark::State& state) {
  Tree tree(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  ordnerpack::testing::QuietProgress services;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ordnerpack::SaveFilesToArchiv(tree.source, tree.tmp / "a.dat", "*.*", services));
  }
  // Counts content only, without names and headers: 2000 files of 4096 bytes make 8,192,000 bytes
  // per iteration.
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_PackPlainCopy(benchmark::State& state) {
  Tree tree(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    // O_TRUNC empties the file of the previous iteration, so every iteration writes the same bytes
    // from offset 0.
    const int out = ::open((tree.tmp / "a.cat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const auto& name : tree.names) CopyFileInto(tree.source + "/" + name, out, buffer);
    ::close(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_UnpackEngine(benchmark::State& state) {
  Tree tree(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  ordnerpack::testing::QuietProgress services;
  // Packed once, outside the timed loop, so that only unpacking is measured.
  ordnerpack::SaveFilesToArchiv(tree.source, tree.tmp / "a.dat", "*.*", services);
  const std::string dest = tree.tmp.MakeFolder("ziel");
  // The first iteration creates the files; later ones find them in `dest` and replace them, as the
  // default options say.
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ordnerpack::ExtractFilesFromArchiv(tree.tmp / "a.dat", dest, services));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_UnpackPlainCopy(benchmark::State& state) {
  Tree tree(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  const std::string dest = tree.tmp.MakeFolder("ziel");
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    for (const auto& name : tree.names) {
      // As in the engine's benchmark, the files exist from the second iteration on; here they are
      // truncated and rewritten in place.
      const int out = ::open((dest + "/").append(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      CopyFileInto(tree.source + "/" + name, out, buffer);
      ::close(out);
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Starts with -> because it continues the registration that BENCHMARK returns. Both peers of a
// direction must use the same sizes to be comparable: many small files (2000 of 4 KiB) and a few
// large ones (4 of 16 MiB, 64 MiB in all).
#define ORDNERPACK_SIZES ->Args({2000, 4096})->Args({4, 16 << 20})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PackEngine) ORDNERPACK_SIZES;
BENCHMARK(BM_PackPlainCopy) ORDNERPACK_SIZES;
BENCHMARK(BM_UnpackEngine) ORDNERPACK_SIZES;
BENCHMARK(BM_UnpackPlainCopy) ORDNERPACK_SIZES;

}  // namespace

BENCHMARK_MAIN();
