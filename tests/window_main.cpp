// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests run the real widgets on Qt's offscreen platform, each test
// with settings of its own in a fresh temporary config folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "platform/text/translate.h"
#include "platform/ui/language.h"
#include "platform/ui/user_dialogs.h"
#include "window/application_identity.h"

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    folder_ = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_->path());
  }
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override { folder_.reset(); }

  std::unique_ptr<QTemporaryDir> folder_;
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The window speaks German unless a test asks for another language.
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("LANGUAGE");
  ordnerpack::UseUserLanguage();
  QApplication app(argc, argv);
  ordnerpack::UseUserLanguage();  // after Qt has set the locale from the environment
  ordnerpack::SetApplicationIdentity();
  ordnerpack::InstallQtTranslation();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
  return RUN_ALL_TESTS();
}
