// SPDX-License-Identifier: GPL-3.0-or-later
// The window services on their own: Qt's file dialogs as the window asks for
// them, and the web link's address.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "platform/ui/user_dialogs.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "window/web_link.h"

namespace ordnerpack {
namespace {

using testing::Q;
using testing::TempFolder;
using testing::WriteFile;

TEST(WebLink, PutsHttpInFrontUnlessItIsThere) {
  const std::pair<const char*, const char*> cases[] = {
      {"ordnerpack.example", "http://ordnerpack.example"},
      {"http://ordnerpack.example/a", "http://ordnerpack.example/a"},
      {"HTTP://x.example", "http://HTTP://x.example"},  // the test is case-sensitive
      {"", "http://"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(WithHttpScheme(in), out) << in;
}

TEST(QtDialogsTest, TheSaveDialogSpeaksGermanAndAsksBeforeReplacing) {
  QtDialogs dialogs;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Archiv (*.dat)"});
    EXPECT_EQ(dialog->defaultSuffix(), "dat");
    QStringList buttons;
    for (auto* button : dialog->findChildren<QPushButton*>()) {
      buttons << button->text().remove(QLatin1Char('&'));
    }
    EXPECT_TRUE(buttons.contains("Speichern")) << buttons.join(",").toStdString();
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join(",").toStdString();
    dialog->reject();
  });
  EXPECT_EQ(dialogs.SaveFileName(nullptr, {"Archiv (*.dat)", "dat", "", ""}), std::nullopt);
  EXPECT_TRUE(seen);
}

TEST(QtDialogsTest, TheFileListShowsItsColumnsWholeAndInGerman) {
  TempFolder tmp;
  tmp.MakeFolder("Unterordner");
  WriteFile(tmp / "ohne_endung", "x");
  WriteFile(tmp / "archiv.dat", std::string(1536, 'x'));
  const QDateTime modified(QDate(2026, 3, 5), QTime(14, 7));
  {
    QFile file(Q(tmp / "archiv.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  QtDialogs dialogs;
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());  // the detailed list, with its columns
    QAbstractItemModel* model = view->model();
    const auto rows = [&] { return model->rowCount(view->rootIndex()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 3; }, 5000));
    // What each column's entries and heading need, as the view measures them.
    const auto fits = [&] {
      QStyleOptionViewItem option;
      option.initFrom(view->viewport());
      option.font = view->font();
      for (int column = 1; column <= 3; ++column) {
        const int size = view->header()->sectionSize(column);
        if (view->header()->sectionSizeHint(column) > size) return false;
        for (int row = 0; row < rows(); ++row) {
          const QModelIndex cell = model->index(row, column, view->rootIndex());
          if (view->itemDelegate()->sizeHint(option, cell).width() > size) return false;
        }
      }
      return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(fits, 5000));

    for (int row = 0; row < rows(); ++row) {
      const QModelIndex name = model->index(row, 0, view->rootIndex());
      if (name.data().toString() != "archiv.dat") continue;
      EXPECT_EQ(model->index(row, 3, view->rootIndex()).data().toString(), "05.03.26 14:07");
      EXPECT_EQ(model->index(row, 1, view->rootIndex()).data().toString(),
                QLocale(QLocale::German).formattedDataSize(1536));
    }
    // Everything the list shows fits in the dialog without scrolling sideways.
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    checked = true;
    dialog->reject();
  });
  EXPECT_EQ(dialogs.OpenFileName(nullptr, {"Alle Dateien (*)", "", "", Q(tmp.path())}),
            std::nullopt);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace ordnerpack
