// SPDX-License-Identifier: GPL-3.0-or-later
// How the window looks and holds its shape: the status frame, the progress
// box at the start of a run, the minimum size and the light palette.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/window_fixture.h"
#include "window/form1.h"
#include "window/progress_box.h"
#include "window/status_frame.h"

namespace ordnerpack {
namespace {

using testing::Q;
using testing::WriteFile;

using LookTest = testing::WindowFixture;

TEST_F(LookTest, TheStatusCaptionSitsInTheFramesTopLine) {
  if (qEnvironmentVariableIsSet("ORDNERPACK_SAVE_LOOK")) {
    form_->grab().save(qEnvironmentVariable("ORDNERPACK_SAVE_LOOK"));
  }
  const QImage frame = form_->Frame1->grab().toImage();
  const QRgb line = form_->Frame1->palette().color(QPalette::Mid).rgb();
  const int caption_height = form_->Frame1->fontMetrics().height();
  // The top line, looked for right of the caption.
  const int x = frame.width() - 20;
  int top = -1;
  for (int y = 0; y < frame.height() && top < 0; ++y) {
    if (frame.pixel(x, y) == line) top = y;
  }
  EXPECT_EQ(top, form_->Frame1->TopLine());
  EXPECT_GT(top, 0);
  EXPECT_LT(top, caption_height);  // through the caption, not above or below it
  // The caption's own pixels lie across that line, left in the frame.
  int caption_pixels = 0;
  for (int y = 0; y < caption_height; ++y) {
    for (int cx = 0; cx < 60; ++cx) {
      const QColor c = frame.pixelColor(cx, y);
      if (c.red() < 80 && c.green() < 80 && c.blue() < 80) ++caption_pixels;
    }
  }
  EXPECT_GT(caption_pixels, 20);
  // The bottom line closes the frame at its foot, and the progress box lies
  // well inside: the framed area is the frame's height less half a caption.
  EXPECT_EQ(frame.pixel(x, frame.height() - 2), line);
  EXPECT_GE(frame.height() - 1 - top, 64 - caption_height / 2 - 1);
  EXPECT_GT(form_->picProgress->geometry().top(), top + 2);
  EXPECT_LT(form_->picProgress->geometry().bottom(), frame.height() - 3);
}

// Records what the progress box shows at the moment a run shows it.
class ShownBox : public QObject {
 public:
  explicit ShownBox(ProgressBox* box) : box_(box) { box->installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      const QImage image = box_->Image();
      const QColor face = box_->palette().color(QPalette::Button);
      blank.push_back(true);
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixelColor(x, y) != face) blank.back() = false;
        }
      }
      values.push_back(box_->Value());
    }
    return false;
  }
  std::vector<bool> blank;
  std::vector<int> values;

 private:
  ProgressBox* box_;
};

TEST_F(LookTest, EachRunShowsTheProgressBoxCleared) {
  ShownBox shown(form_->picProgress);
  WriteFile(source_ + "/a", "x");
  form_->txtOrdner->setText(Q(source_));
  dialogs_.save_answers.push_back(Q(tmp_ / "a.dat"));
  form_->cmdMakeArchiv->click();  // one file: the bar ends at 100 %
  EXPECT_EQ(form_->picProgress->Value(), 1);
  dialogs_.open_answers.push_back(Q(tmp_ / "fehlt.dat"));
  dialogs_.folder_answers.push_back(Q(tmp_.path()));
  form_->cmdExtractArchiv->click();  // a missing archive: the box flashes
  EXPECT_EQ(shown.blank, (std::vector<bool>{true, true}));
  EXPECT_EQ(shown.values, (std::vector<int>{0, 0}));
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].text, "Das Archiv existiert nicht!");
}

TEST_F(LookTest, TheWindowCannotBeMadeSmallerThanItsLayout) {
  EXPECT_EQ(form_->minimumSize(), QSize(456, 337));
  form_->resize(200, 100);
  EXPECT_EQ(form_->size(), QSize(456, 337));
  // Larger is allowed; the controls keep their places.
  const QRect before = form_->cmdExtractArchiv->geometry();
  form_->resize(800, 600);
  EXPECT_EQ(form_->size(), QSize(800, 600));
  EXPECT_EQ(form_->cmdExtractArchiv->geometry(), before);
}

TEST_F(LookTest, TheWindowKeepsItsLightColoursUnderADarkTheme) {
  const QPalette before = QApplication::palette();
  const QImage light = form_->grab().toImage();
  QPalette dark(QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
  dark.setColor(QPalette::Text, Qt::white);
  QApplication::setPalette(dark);
  QApplication::processEvents();
  const QImage changed = form_->grab().toImage();
  Form1 started_dark;  // a window opened under the dark theme
  started_dark.show();
  QApplication::processEvents();
  const QImage fresh = started_dark.grab().toImage();
  QApplication::setPalette(before);
  EXPECT_EQ(changed, light);
  EXPECT_EQ(fresh, light);
  EXPECT_EQ(started_dark.Label1[2]->palette().color(QPalette::WindowText), QColor(0, 0x80, 0x80));
  EXPECT_EQ(started_dark.picProgress->palette().color(QPalette::Button),
            form_->picProgress->palette().color(QPalette::Button));
}

}  // namespace
}  // namespace ordnerpack
