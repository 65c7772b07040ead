// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

namespace ordnerpack {
namespace {

// Records the primitives as text, with a box of given inner size whose text
// is 20 x 10 units for any string.
class RecordingSurface : public PictureSurface {
 public:
  explicit RecordingSurface(float width = 100, float height = 20)
      : width_(width), height_(height) {}
  bool AutoRedraw() const override { return auto_redraw_; }
  void SetAutoRedraw(bool on) override {
    auto_redraw_ = on;
    log << QStringLiteral("AutoRedraw");
  }
  void Cls() override { log << QStringLiteral("Cls"); }
  void FillBox(float x1, float y1, float x2, float y2, QColor color) override {
    log << QStringLiteral("Box %1,%2-%3,%4 %5").arg(x1).arg(y1).arg(x2).arg(y2).arg(color.name());
  }
  float TextWidth(const QString&) const override { return 20; }
  float TextHeight() const override { return 10; }
  void SetCurrentX(float x) override { x_ = x; }
  void SetCurrentY(float y) override { y_ = y; }
  void SetForeColor(QColor color) override { fore_ = color; }
  void Print(const QString& text) override {
    log << QStringLiteral("Print \"%1\" at %2,%3 %4").arg(text).arg(x_).arg(y_).arg(fore_.name());
  }
  float ScaleWidth() const override { return width_; }
  float ScaleHeight() const override { return height_; }

  QStringList log;

 private:
  float width_, height_;
  bool auto_redraw_ = false;
  float x_ = 0, y_ = 0;
  QColor fore_;
};

struct DrawCase {
  std::int32_t value, min, max;
  float width;
  QStringList expected;  // after "AutoRedraw", "Cls"
};

TEST(DrawProgress, FollowsTheRulesForEveryPosition) {
  const QString blue = QStringLiteral("#0000c0");
  const DrawCase cases[] = {
      // The percentage rounds half up; the text is centred: x = (100 - 20) / 2.
      {1, 1, 3, 100, {"Box 0,0-33,20 " + blue, "Print \"33 %\" at 40,5 #000000"}},
      {2, 1, 3, 100, {"Box 0,0-67,20 " + blue, "Print \"67 %\" at 40,5 #ffffff"}},
      {1, 1, 8, 100, {"Box 0,0-13,20 " + blue, "Print \"13 %\" at 40,5 #000000"}},
      {3, 1, 3, 100, {"Box 0,0-100,20 " + blue, "Print \"100 %\" at 40,5 #ffffff"}},
      // Below nMin is painted as nMin, above nMax as nMax.
      {-5, 1, 4, 100, {"Box 0,0-25,20 " + blue, "Print \"25 %\" at 40,5 #000000"}},
      {9, 1, 4, 100, {"Box 0,0-100,20 " + blue, "Print \"100 %\" at 40,5 #ffffff"}},
      // With nMax at 0 or below only the clearing happens.
      {1, 1, 0, 100, {}},
      {0, 0, 0, 100, {}},
      {5, 1, -2, 100, {}},
      // Bar width rounded half to even: 50 / 100 * 33 = 16.5 -> 16, * 35 = 17.5 -> 18.
      {33, 1, 100, 50, {"Box 0,0-16,20 " + blue, "Print \"33 %\" at 15,5 #ffffff"}},
      {35, 1, 100, 50, {"Box 0,0-18,20 " + blue, "Print \"35 %\" at 15,5 #ffffff"}},
      // White exactly when the bar reaches the text's left edge (x = 40).
      {40, 1, 100, 100, {"Box 0,0-40,20 " + blue, "Print \"40 %\" at 40,5 #ffffff"}},
      {39, 1, 100, 100, {"Box 0,0-39,20 " + blue, "Print \"39 %\" at 40,5 #000000"}},
  };
  for (const auto& c : cases) {
    RecordingSurface surface(c.width);
    DrawProgress(surface, c.value, c.min, c.max, true);
    const QStringList expected = QStringList{"AutoRedraw", "Cls"} + c.expected;
    EXPECT_EQ(surface.log, expected) << c.value << " of " << c.min << ".." << c.max;
  }
}

TEST(DrawProgress, WithoutPercentDrawsOnlyTheBarAndTurnsAutoRedrawOnOnce) {
  RecordingSurface surface;
  DrawProgress(surface, 1, 1, 2, false);
  DrawProgress(surface, 2, 1, 2, false);
  EXPECT_EQ(surface.log, (QStringList{"AutoRedraw", "Cls", "Box 0,0-50,20 #0000c0", "Cls",
                                      "Box 0,0-100,20 #0000c0"}));
}

class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.resize(281, 22);
    box_.show();
  }
  PictureBox box_;
};

TEST_F(PictureBoxTest, PaintsTheBarAndTheTextColourOnTheRealWidget) {
  const QColor face = box_.palette().color(QPalette::Button);
  DrawProgress(box_, 1, 1, 2, true);  // 50 %: bar width round(277 / 2) = 138
  QImage image = box_.Image();
  const int h = image.height() / 2;
  ASSERT_EQ(box_.ScaleWidth(), 277);
  EXPECT_EQ(image.pixelColor(5, h), kBarColor);
  EXPECT_EQ(image.pixelColor(138, h - 6), kBarColor);
  EXPECT_EQ(image.pixelColor(139, h - 6), face);
  EXPECT_EQ(image.pixelColor(270, h), face);
  // Text pixels are told apart by brightness: lighter than the bar and the
  // face means white text, darker than the face means black text (the edges
  // of the glyphs are blended with what lies under them).
  auto count = [&image, face](bool white, int from, int to) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = from; x < to; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (white ? c.red() > face.red() + 8 && c.blue() > face.blue() + 8
                  : c.red() < 100 && c.green() < 100 && c.blue() < 100 && c != kBarColor) {
          ++n;
        }
      }
    }
    return n;
  };
  // The text straddles the bar's end; all of it is white, also beyond the bar.
  EXPECT_GT(count(true, 0, 139), 0);
  EXPECT_GT(count(true, 139, 277), 0);
  EXPECT_EQ(count(false, 139, 277), 0);

  DrawProgress(box_, 1, 1, 10, true);  // 10 %: the text lies beside the bar, in black
  image = box_.Image();
  EXPECT_EQ(image.pixelColor(27, h), kBarColor);
  EXPECT_EQ(image.pixelColor(29, h), face);
  EXPECT_GT(count(false, 29, 277), 0);
  EXPECT_EQ(count(true, 29, 277), 0);
}

TEST_F(PictureBoxTest, TheDrawingSurvivesRepaints) {
  DrawProgress(box_, 3, 1, 4, true);
  QApplication::processEvents();
  const QImage before = box_.grab().toImage();
  box_.hide();
  box_.show();
  box_.repaint();
  EXPECT_EQ(box_.grab().toImage(), before);
  EXPECT_EQ(box_.grab().toImage().pixelColor(10, 11), kBarColor);
  // Drawing the same bar again leaves the same pixels.
  DrawProgress(box_, 3, 1, 4, true);
  QApplication::processEvents();
  EXPECT_EQ(box_.grab().toImage(), before);
}

}  // namespace
}  // namespace ordnerpack
