// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns about the window, read through Qt's
// accessibility interfaces, and what the keyboard reaches.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/window_fixture.h"
#include "window/clickable_label.h"
#include "window/form1.h"
#include "window/progress_box.h"

namespace ordnerpack {
namespace {

using testing::Q;
using testing::WriteFile;

// The interface belongs to Qt's accessibility cache, so callers keep the pointer without deleting
// it. EXPECT_NE records a null with the widget's class name but does not end the test.
QAccessibleInterface* Accessible(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  EXPECT_NE(face, nullptr) << widget->metaObject()->className();
  return face;
}

using AccessTest = testing::WindowFixture;

TEST_F(AccessTest, TheFieldsAreNamedByTheirLabels) {
  const std::pair<QWidget*, QString> cases[] = {
      {form_->txtOrdner, "Wählen Sie hier ein Verzeichnis aus:"},
      {form_->cmbPattern, "Datei-Maske:"},
      {form_->cmdOrdner, "Verzeichnis auswählen"},
      {form_->cmdMakeArchiv, "Archivdatei erstellen"},
      {form_->cmdExtractArchiv, "Archiv entpacken"},
  };
  for (const auto& [widget, name] : cases) {
    // EXPECT rather than ASSERT, so that one wrong name does not hide the results for the
    // remaining widgets.
    EXPECT_EQ(Accessible(widget)->text(QAccessible::Name), name);
  }
  // The mask field's value is the mask, not its name.
  EXPECT_EQ(Accessible(form_->cmbPattern)->text(QAccessible::Value), "*.*");
}

TEST_F(AccessTest, TheMaskFieldKeepsItsPartsAndCanBeOpened) {
  QAccessibleInterface* box = Accessible(form_->cmbPattern);
  EXPECT_EQ(box->role(), QAccessible::ComboBox);
  EXPECT_TRUE(box->state().editable);
  // Asserted because the lines below dereference child(1). They check that the link holds in both
  // directions: the box names the line edit as child 1, and that child names the box as its
  // parent.
  ASSERT_EQ(box->childCount(), 2);
  EXPECT_EQ(box->child(1)->object(), form_->cmbPattern->lineEdit());
  EXPECT_EQ(box->indexOfChild(box->child(1)), 1);
  EXPECT_EQ(box->child(1)->parent(), box);
  ASSERT_NE(box->actionInterface(), nullptr);
  // The list is opened through the accessibility action rather than showPopup(), so the test takes
  // the path an assistive tool takes.
  box->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(form_->cmbPattern->view()->isVisible());
  EXPECT_TRUE(box->state().expanded);
  form_->cmbPattern->hidePopup();
}

TEST_F(AccessTest, TheProgressBoxIsAProgressBarWithItsValue) {
  QAccessibleInterface* bar = Accessible(form_->picProgress);
  EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
  EXPECT_EQ(bar->text(QAccessible::Name), "Fortschritt");
  // Fetched before the run and kept: the timer below reads it in the middle of the run, and the
  // last check reads it again afterwards.
  QAccessibleValueInterface* value = bar->valueInterface();
  ASSERT_NE(value, nullptr);

  for (int i = 0; i < 4; ++i) WriteFile(source_ + "/f" + std::to_string(i), "x");
  form_->txtOrdner->setText(Q(source_));
  dialogs_.save_answers.push_back(Q(tmp_ / "a.dat"));
  // Read at the run's first turn, after file 1 of 4.
  std::vector<int> seen;
  // The timer is started while the save dialog is being answered, before any file is packed, so it
  // fires when the run first lets the event loop turn. Capturing locals by reference works because
  // click() returns after the run, while they still exist.
  dialogs_.on_file_dialog = [&] {
    QTimer::singleShot(0, form_.get(), [&] {
      seen = {value->minimumValue().toInt(), value->maximumValue().toInt(),
              value->currentValue().toInt()};
      EXPECT_EQ(bar->text(QAccessible::Value), "1");
    });
  };
  form_->cmdMakeArchiv->click();
  // Minimum 1, maximum 4, current 1. If the timer had not fired during the run, the vector would
  // still be empty and fail here.
  EXPECT_EQ(seen, (std::vector<int>{1, 4, 1}));
  EXPECT_EQ(value->currentValue().toInt(), 4);  // the last position shown
}

TEST_F(AccessTest, TheLogoAndTheAddressAreLinksThatCanBePressed) {
  const QUrl address(QStringLiteral("http://") + form_->lblURL->text());
  const std::pair<QWidget*, QString> cases[] = {
      {form_->lblURL, form_->lblURL->text()},
      {form_->Image3, "Logo von Ordnerpack"},
  };
  for (const auto& [widget, name] : cases) {
    QAccessibleInterface* link = Accessible(widget);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), name);
    EXPECT_EQ(link->text(QAccessible::Value), address.toString());
    ASSERT_NE(link->actionInterface(), nullptr);
    EXPECT_TRUE(
        link->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }
  // One press per widget gives two equal entries. A link that opened nothing, or opened twice,
  // would change the length of the list.
  EXPECT_EQ(dialogs_.opened, (std::vector<QUrl>{address, address}));
}

TEST_F(AccessTest, TabReachesTheAddressLastAndEnterOrSpaceOpensIt) {
  // Qt reports a focus widget only while one of its windows is active, so without this wait the
  // focus check below could see null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  form_->cmdExtractArchiv->setFocus();
  QTest::keyClick(form_->cmdExtractArchiv, Qt::Key_Tab);
  // Asserted because the key clicks below are sent straight to the label, wherever the focus is.
  // They would say nothing about Tab if it had led elsewhere.
  ASSERT_EQ(QApplication::focusWidget(), form_->lblURL);
  QTest::keyClick(form_->lblURL, Qt::Key_Return);
  QTest::keyClick(form_->lblURL, Qt::Key_Space);
  QTest::keyClick(form_->lblURL, Qt::Key_A);  // other keys do nothing
  EXPECT_EQ(dialogs_.opened.size(), 2u);
  // The focus is shown: the label looks different with it than without it.
  const QImage focused = form_->lblURL->grab().toImage();
  // Both pictures are of the same label, taken before and after the focus moves away, so the focus
  // is what tells them apart.
  form_->txtOrdner->setFocus();
  EXPECT_NE(form_->lblURL->grab().toImage(), focused);
  // The logo takes no focus.
  EXPECT_EQ(form_->Image3->focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace ordnerpack
