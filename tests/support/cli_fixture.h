// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder with a source, a destination and an archive path, and the
// real ordnerpack-cli run as a child process with its streams caught.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {

struct CliRun {
  ChildEnd end;
  std::string out, err;
};

class CliFixture : public ::testing::Test {
 protected:
  TempFolder tmp_;
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  TempFolder io_;  // stdout and stderr of the runs, apart from the folders under test

  static std::vector<std::string> Argv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ORDNERPACK_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  // `options` with stdout and stderr going to files of io_.
  ChildOptions Streams(ChildOptions options = {}) const {
    options.stdout_path = io_ / "out";
    options.stderr_path = io_ / "err";
    return options;
  }
  CliRun Cli(const std::vector<std::string>& args, ChildOptions options = {}) {
    options = Streams(options);
    const ChildEnd end = WaitChild(StartChild(Argv(args), options));
    return CliRun{end, ReadFile(options.stdout_path), ReadFile(options.stderr_path)};
  }
};

}  // namespace ordnerpack::testing
