// SPDX-License-Identifier: GPL-3.0-or-later
// The choices the window remembers from one start to the next: each test
// runs with a fresh config folder (window_main.cpp), and a "restart" is a
// new Form1 reading the same settings.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "tests/support/window_fixture.h"
#include "window/form1.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Q;
using testing::ReadFile;
using testing::WriteFile;

// What the code under test writes to stderr meanwhile, caught in a file.
class StderrCatcher {
 public:
  explicit StderrCatcher(std::string file) : file_(std::move(file)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StderrCatcher() { Release(); }
  StderrCatcher(const StderrCatcher&) = delete;
  StderrCatcher& operator=(const StderrCatcher&) = delete;
  // Restores stderr and returns what was caught.
  std::string Release() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    return ReadFile(file_);
  }

 private:
  std::string file_;
  int saved_ = -1;
};

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

class SettingsTest : public testing::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    WriteFile(source_ + "/a.txt", "abc");
  }
  // Packs `source_` with `mask` into `archive`; true when it succeeded.
  bool Pack(const QString& mask, const std::string& archive) {
    form_->txtOrdner->setText(Q(source_));
    form_->cmbPattern->setEditText(mask);
    dialogs_.save_answers.push_back(Q(archive));
    dialogs_.messages.clear();
    form_->cmdMakeArchiv->click();
    return dialogs_.messages.size() == 1 && dialogs_.messages[0].icon == MessageIcon::Information;
  }

  std::string archives_ = tmp_.MakeFolder("archive");
};

TEST_F(SettingsTest, TypedMasksAreKeptMostRecentFirstAfterAllFiles) {
  EXPECT_EQ(Items(form_->cmbPattern), QStringList{"*.*"});
  ASSERT_TRUE(Pack("*.txt", archives_ + "/1.dat"));
  ASSERT_TRUE(Pack("a*", archives_ + "/2.dat"));
  ASSERT_TRUE(Pack("*.*", archives_ + "/3.dat"));    // always there, never added
  ASSERT_TRUE(Pack("*.txt", archives_ + "/4.dat"));  // again: moves to the front
  // In the list at once, with the mask just used still in the field.
  EXPECT_EQ(Items(form_->cmbPattern), (QStringList{"*.*", "*.txt", "a*"}));
  EXPECT_EQ(form_->cmbPattern->currentText(), "*.txt");
  Restart();
  EXPECT_EQ(Items(form_->cmbPattern), (QStringList{"*.*", "*.txt", "a*"}));
  EXPECT_EQ(form_->cmbPattern->currentText(), "*.*");  // selected at start
  EXPECT_EQ(form_->txtOrdner->text(), "");             // starts empty all the same
}

TEST_F(SettingsTest, AtMostTenMasksAreKept) {
  QStringList expected{"*.*"};
  for (int i = 1; i <= 12; ++i) {
    ASSERT_TRUE(Pack(QStringLiteral("*.%1").arg(i), archives_ + "/a.dat"));
    if (i > 2) expected.insert(1, QStringLiteral("*.%1").arg(i));
  }
  Restart();
  EXPECT_EQ(Items(form_->cmbPattern), expected);
}

TEST_F(SettingsTest, AMaskOfAFailedOrCancelledPackIsNotKept) {
  WriteFile(archives_ + "/alt.dat", "alt");
  ::chmod((archives_ + "/alt.dat").c_str(), 0444);  // a read-only archive is not replaced
  EXPECT_FALSE(Pack("*.txt", archives_ + "/alt.dat"));
  form_->cmbPattern->setEditText("*.doc");
  dialogs_.save_answers.push_back(std::nullopt);
  form_->cmdMakeArchiv->click();
  Restart();
  EXPECT_EQ(Items(form_->cmbPattern), QStringList{"*.*"});
}

TEST_F(SettingsTest, DialogsStartWhereTheUserLastWasAcrossRestarts) {
  ASSERT_TRUE(Pack("*.*", archives_ + "/a.dat"));
  dialogs_.folder_answers.push_back(Q(source_));
  form_->cmdOrdner->click();
  Restart();
  // The file dialogs start in the archive's folder, the folder chooser in
  // the source folder.
  dialogs_.save_answers.push_back(std::nullopt);
  form_->txtOrdner->setText(Q(source_));
  form_->cmdMakeArchiv->click();
  EXPECT_EQ(dialogs_.save_requests.back().initial_folder, Q(archives_));
  EXPECT_EQ(dialogs_.save_requests.back().initial_file, "");
  dialogs_.folder_answers.push_back(QString());
  form_->cmdOrdner->click();
  EXPECT_EQ(dialogs_.folder_starts.back(), Q(source_));
}

TEST_F(SettingsTest, TheDestinationStartsBesideTheArchiveUntilOneWasChosen) {
  const std::string archive = archives_ + "/a.dat";
  WriteFile(archive, ArchiveBytes({{"x", "1"}}));
  dialogs_.open_answers.push_back(Q(archive));
  dialogs_.folder_answers.push_back(Q(dest_));
  form_->cmdExtractArchiv->click();
  EXPECT_EQ(dialogs_.folder_starts.back(), Q(archives_));
  Restart();
  dialogs_.open_answers.push_back(Q(archive));
  dialogs_.folder_answers.push_back(QString());
  form_->cmdExtractArchiv->click();
  EXPECT_EQ(dialogs_.open_requests.back().initial_folder, Q(archives_));
  EXPECT_EQ(dialogs_.folder_starts.back(), Q(dest_));
}

TEST_F(SettingsTest, AFolderThatIsGoneIsForgotten) {
  const std::string gone = tmp_.MakeFolder("weg");
  dialogs_.folder_answers.push_back(Q(gone));
  form_->cmdOrdner->click();
  QDir(Q(gone)).removeRecursively();
  Restart();
  dialogs_.folder_answers.push_back(QString());
  form_->cmdOrdner->click();
  EXPECT_EQ(dialogs_.folder_starts.back(), "");
}

TEST_F(SettingsTest, AnUnreadableOrDamagedSettingsFileIsNoError) {
  const QString file =
      QSettings(QStringLiteral("Ordnerpack"), QStringLiteral("Ordnerpack")).fileName();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  const QByteArray contents[] = {"\x00\xff[Masken\n=\x01",
                                 "[General]\nMasken=@Variant(\\0\\0\\0\\x7f)\n"};
  for (const QByteArray& bytes : contents) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    Restart();
    EXPECT_EQ(form_->cmbPattern->currentText(), "*.*");
    EXPECT_TRUE(Pack("*.txt", archives_ + "/a.dat"));
  }
  // A folder where the file should be: nothing can be read or written.
  QFile::remove(file);
  ASSERT_TRUE(QDir().mkpath(file));
  Restart();
  EXPECT_EQ(Items(form_->cmbPattern), QStringList{"*.*"});
  EXPECT_TRUE(Pack("*.txt", archives_ + "/b.dat"));
}

TEST_F(SettingsTest, TheSettingsAreKeptInTheUsualFile) {
  ASSERT_TRUE(Pack("*.txt", archives_ + "/a.dat"));
  const QSettings usual(QStringLiteral("Ordnerpack"), QStringLiteral("Ordnerpack"));
  EXPECT_EQ(usual.value(QStringLiteral("Masken")).toStringList(), QStringList{"*.txt"});
}

// Anything but a regular file at the settings path is neither read nor
// written: a link to a device node (a private copy, made here) and a FIFO.
TEST_F(SettingsTest, ASettingsPathThatIsNoRegularFileIsLeftAlone) {
  const QString file =
      QSettings(QStringLiteral("Ordnerpack"), QStringLiteral("Ordnerpack")).fileName();
  const std::string path = file.toStdString();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  const std::string node = tmp_ / "gerät";
  const bool have_node = ::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  struct Case {
    const char* title;
    bool fifo;
  };
  std::vector<Case> cases{{"a FIFO", true}};
  if (have_node) cases.push_back({"a link to a device node", false});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ::unlink(path.c_str());
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(::symlink(node.c_str(), path.c_str()), 0);
    }
    // Should the window open the FIFO, a writer that comes and goes lets it
    // go on, so that the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread unblock([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!done && c.fifo) ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
    });
    StderrCatcher err(tmp_ / "stderr");
    const auto started = std::chrono::steady_clock::now();
    Restart();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(Items(form_->cmbPattern), QStringList{"*.*"});
    EXPECT_TRUE(Pack("*.txt", archives_ + "/a.dat"));
    dialogs_.folder_answers.push_back(Q(source_));
    form_->cmdOrdner->click();
    const std::string caught = err.Release();
    done = true;
    unblock.join();
    EXPECT_EQ(caught, "ordnerpack: Die Einstellungsdatei »" + path +
                          "« ist keine gewöhnliche Datei; das Fenster startet ohne gemerkte "
                          "Einstellungen und schreibt nichts dorthin.\n");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.fifo);
    EXPECT_EQ(S_ISLNK(st.st_mode), !c.fifo);
    if (!c.fifo) {
      ASSERT_EQ(::lstat(node.c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
  }
  if (!have_node)
    GTEST_SKIP() << "cannot run here: no device node can be made (mknod: " << std::strerror(errno)
                 << ")";
}

}  // namespace
}  // namespace ordnerpack
