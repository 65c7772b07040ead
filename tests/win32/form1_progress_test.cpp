// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows progress box as DrawProgress paints it: the bar's width and
// colour, the clamping, and the percentage white over the bar and black
// beside it, in the real picture box of the real Form1.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/win32/support/form1_fixture.h"
#include "window/win32/progress_box.h"

namespace ordnerpack {
namespace {

using testing::WindowsCanBeShown;
using win32::DrawProgress;
using win32::Form1;
using win32::ProgressBox;

constexpr COLORREF kBar = RGB(0, 0, 0xC0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// How many pixels of the drawing have `colour`.
int Count(const ProgressBox& box, COLORREF colour) {
  int count = 0;
  for (int y = 0; y < box.ScaleHeight(); ++y) {
    for (int x = 0; x < box.ScaleWidth(); ++x) count += box.PixelAt(x, y) == colour ? 1 : 0;
  }
  return count;
}

// The width of the bar along its top row, where no text reaches.
int BarWidthDrawn(const ProgressBox& box) {
  int x = 0;
  while (x < box.ScaleWidth() && box.PixelAt(x, 0) == kBar) ++x;
  return x;
}

class ProgressBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!WindowsCanBeShown(&reason)) GTEST_SKIP() << reason;
    form_ = std::make_unique<Form1>(BuiltInForm1Table(), 96);
  }
  ProgressBox& box() { return form_->picProgress; }
  // The bar's right edge for `percent`: it covers both its end points.
  int Expected(int percent) {
    return static_cast<int>(std::nearbyint(box().ScaleWidth() / 100.0 * percent)) + 1;
  }
  std::unique_ptr<Form1> form_;
};

TEST_F(ProgressBoxTest, TheBarCoversItsShareOfTheBoxInItsBlue) {
  struct Case {
    int value, minimum, maximum, percent;
  };
  const Case cases[] = {
      {1, 1, 3, 33},  {2, 1, 3, 67}, {1, 1, 8, 13},
      {3, 1, 3, 100}, {0, 1, 3, 33},  // below the lowest position: painted as the lowest
      {9, 1, 3, 100},                 // above the highest: painted as the highest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.maximum));
    DrawProgress(box(), c.value, c.minimum, c.maximum, true);
    EXPECT_EQ(BarWidthDrawn(box()), std::min(Expected(c.percent), box().ScaleWidth()));
    EXPECT_EQ(box().PixelAt(0, box().ScaleHeight() - 1), kBar);
  }
}

TEST_F(ProgressBoxTest, NothingIsPaintedWhenTheHighestPositionIsZero) {
  DrawProgress(box(), 2, 1, 3, true);
  DrawProgress(box(), 1, 1, 0, true);
  EXPECT_EQ(Count(box(), kBar), 0);
  EXPECT_EQ(Count(box(), kBlack), 0);
  EXPECT_EQ(Count(box(), kWhite), 0);
}

TEST_F(ProgressBoxTest, ThePercentageIsWhiteOverTheBarAndBlackBesideIt) {
  // 13 %: the bar ends far left of the centred text, which is black.
  DrawProgress(box(), 1, 1, 8, true);
  EXPECT_GT(Count(box(), kBlack), 0);
  EXPECT_EQ(Count(box(), kWhite), 0);
  // 67 %: the bar reaches past the text's left edge; all of it is white.
  DrawProgress(box(), 2, 1, 3, true);
  EXPECT_GT(Count(box(), kWhite), 0);
  EXPECT_EQ(Count(box(), kBlack), 0);
  // Without the percentage there is no text at all.
  DrawProgress(box(), 2, 1, 3, false);
  EXPECT_EQ(Count(box(), kWhite), 0);
}

TEST_F(ProgressBoxTest, ThePercentageIsCentred) {
  DrawProgress(box(), 1, 1, 8, true);
  int left = box().ScaleWidth(), right = -1, top = box().ScaleHeight(), bottom = -1;
  for (int y = 0; y < box().ScaleHeight(); ++y) {
    for (int x = 0; x < box().ScaleWidth(); ++x) {
      if (box().PixelAt(x, y) != kBlack) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0);
  // The ink of "13 %" lies within a few pixels of the middle both ways.
  EXPECT_NEAR((left + right) / 2.0, box().ScaleWidth() / 2.0, 3.0);
  EXPECT_NEAR((top + bottom) / 2.0, box().ScaleHeight() / 2.0, 3.0);
}

}  // namespace
}  // namespace ordnerpack
