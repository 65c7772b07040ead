// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's table of controls without a toolkit: the twips-to-pixels rule
// both windows use, and a table whose controls fit where they are placed
// and can be found by their names.
#include "window/form1_table.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace ordnerpack {
namespace {

TEST(Form1Table, TwipsBecomePixelsRoundedHalfAwayFromZero) {
  struct Case {
    int twips, dpi, pixels;
  };
  const Case cases[] = {
      {0, 96, 0},      {7, 96, 0},       {8, 96, 1},       {22, 96, 1},  {23, 96, 2},
      {5055, 96, 337}, {4, 144, 0},      {5, 144, 1},      {15, 144, 2}, {25, 144, 3},
      {-25, 144, -3},  {6840, 144, 684}, {1440, 120, 120}, {1, 1440, 1}, {6840, 192, 912},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
  // At 96 dpi the rule is 15 twips a pixel, rounded: (twips + 7) / 15.
  for (int twips = 0; twips <= 20000; ++twips) {
    ASSERT_EQ(TwipsToPixels(twips, 96), (twips + 7) / 15) << twips;
  }
}

TEST(Form1Table, EveryControlLiesInsideWhatHoldsIt) {
  const Form1Table& table = BuiltInForm1Table();
  const ControlSpec& frame = FindControl(table, "Frame1");
  for (const ControlSpec& control : table.controls) {
    const int width = control.in_frame ? frame.width : table.window.width;
    const int height = control.in_frame ? frame.height : table.window.height;
    EXPECT_GE(control.left, 0) << DisplayName(control);
    EXPECT_GE(control.top, 0) << DisplayName(control);
    EXPECT_GT(control.width, 0) << DisplayName(control);
    EXPECT_GT(control.height, 0) << DisplayName(control);
    EXPECT_LE(control.left + control.width, width) << DisplayName(control);
    EXPECT_LE(control.top + control.height, height) << DisplayName(control);
  }
}

TEST(Form1Table, EachControlIsFoundByItsNameAndTheKeyboardOrderHasNoGaps) {
  Form1Table table = BuiltInForm1Table();
  std::set<std::string> names;
  for (const ControlSpec& control : table.controls) {
    EXPECT_TRUE(names.insert(DisplayName(control)).second) << DisplayName(control);
    EXPECT_EQ(&FindControl(table, control.name, control.index), &control);
  }
  EXPECT_EQ(DisplayName(FindControl(table, "Label1", 2)), "Label1(2)");
  EXPECT_EQ(DisplayName(FindControl(table, "lblURL")), "lblURL");
  EXPECT_THROW(FindControl(table, "Label1"), std::out_of_range);  // an array needs its index
  EXPECT_THROW(FindControl(table, "Label1", 3), std::out_of_range);
  EXPECT_THROW(FindControl(table, "CommonDialog1"), std::out_of_range);

  const auto order = TabOrder(table);
  ASSERT_FALSE(order.empty());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i]->tab_index, static_cast<int>(i)) << DisplayName(*order[i]);
  }
  // The order follows the numbers, not the rows.
  FindControl(table, "txtOrdner").tab_index = 9;
  EXPECT_STREQ(TabOrder(table).front()->name, "cmdOrdner");
  EXPECT_STREQ(TabOrder(table).back()->name, "txtOrdner");
}

}  // namespace
}  // namespace ordnerpack
