// SPDX-License-Identifier: GPL-3.0-or-later
// The real Form1, shown offscreen, with the dialogs scripted and a fresh
// folder holding a source, a destination and the place of an archive.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "window/form1.h"

namespace ordnerpack::testing {

class WindowFixture : public ::testing::Test {
 protected:
  using Names = std::vector<std::string>;
  using Entries = std::vector<std::pair<std::string, std::string>>;

  void SetUp() override { Show(); }

  // A new window on the same settings, as the program after a restart.
  void Restart() {
    form_ = std::make_unique<Form1>();
    Show();
  }
  // Chooses `folder` through the folder button.
  void ChooseSource(const std::string& folder) {
    dialogs_.folder_answers.push_back(Q(folder));
    form_->cmdOrdner->click();
  }
  // Twenty one-byte files f100 to f119 in source_: enough for a run that is
  // still going when a click or a signal arrives after its first file.
  Entries WriteTwentyFiles() const {
    Entries entries;
    for (int i = 0; i < 20; ++i) {
      const std::string name = "f" + std::to_string(100 + i);
      WriteFile(source_ + "/" + name, "x");
      entries.emplace_back(name, "x");
    }
    return entries;
  }

  TempFolder tmp_;  // first: the members below live in it
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  ScriptedDialogs dialogs_;
  std::unique_ptr<Form1> form_ = std::make_unique<Form1>();

 private:
  void Show() {
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
};

}  // namespace ordnerpack::testing
