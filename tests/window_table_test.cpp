// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt window is built from Form1's table: each control stands where the
// table places it at 96 dpi, in its font, colour and text, and a change in
// the table changes the window built from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/language.h"
#include "window/clickable_label.h"
#include "window/form1.h"
#include "window/form1_table.h"
#include "window/progress_box.h"
#include "window/status_frame.h"

namespace ordnerpack {
namespace {

// The table measures in twips, 1440 to the inch, so at 96 dpi a pixel is 15 twips: 300 twips are
// 20 pixels. The density is fixed here and in Mismatches, so the expected places do not depend on
// the screen the tests run on.
int Px(int twips) { return TwipsToPixels(twips, 96); }

std::string Shown(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

std::string Shown(const QFont& f) {
  return f.families().value(0).toStdString() + " " + std::to_string(f.pointSizeF()) +
         (f.bold() ? " bold" : "") + (f.underline() ? " underlined" : "");
}

// Compares the font that was asked for, not the one the system may put in its place, so the result
// does not depend on which families are installed. The point size must be exactly equal; a font
// sized in pixels reports -1 and fails.
bool Matches(const QFont& font, const FontSpec& row) {
  return font.families().value(0) == QString::fromUtf8(row.family) &&
         font.pointSizeF() == row.points && font.bold() == row.bold &&
         font.underline() == row.underline;
}

// The casts are unchecked, so `kind` must be that of the widget passed in; Mismatches takes both
// from the same row. A kind without a case here gives a null QString, which compares equal to an
// empty one.
QString TextOf(const QWidget* control, ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return static_cast<const QLabel*>(control)->text();
    case ControlKind::CommandButton:
      return static_cast<const QPushButton*>(control)->text();
    case ControlKind::Frame:
      return static_cast<const QGroupBox*>(control)->title();
    default:
      return {};
  }
}

// The member of `form` that the row stands for, found by the row's name
// apart from Form1's own lookup, so that a mix-up there shows too.
QWidget* Member(const Form1& form, const ControlSpec& row) {
  const std::string name = DisplayName(row);
  const std::pair<const char*, QWidget*> members[] = {
      {"Label1(0)", form.Label1[0]},
      {"Label1(1)", form.Label1[1]},
      {"Label1(2)", form.Label1[2]},
      {"Label2(0)", form.Label2[0]},
      {"Label2(1)", form.Label2[1]},
      {"txtOrdner", form.txtOrdner},
      {"cmdOrdner", form.cmdOrdner},
      {"cmbPattern", form.cmbPattern},
      {"cmdMakeArchiv", form.cmdMakeArchiv},
      {"cmdExtractArchiv", form.cmdExtractArchiv},
      {"Frame1", form.Frame1},
      {"picProgress", form.picProgress},
      {"Image3", form.Image3},
      {"lblCopyright(0)", form.lblCopyright[0]},
      {"lblCopyright(1)", form.lblCopyright[1]},
      {"lblURL", form.lblURL},
  };
  for (const auto& [member, control] : members) {
    if (name == member) return control;
  }
  // A row whose name has no line above ends here and Mismatches reports it as missing, so a
  // control added to the table needs its line in `members` too.
  return nullptr;
}

// Where `form` differs from `table`, one line each; empty when it follows
// the table in everything the table sets.
std::vector<std::string> Mismatches(const Form1& form, const Form1Table& table) {
  std::vector<std::string> found;
  const WindowSpec& window = table.window;
  const QRect expected(Px(window.left), Px(window.top), Px(window.width), Px(window.height));
  const QRect placed(form.pos(), form.size());
  if (placed != expected) found.push_back("the window at " + Shown(placed));
  // The designed size is also the smallest one, so that the window cannot be shrunk until it cuts
  // off controls that stand at fixed places.
  if (form.minimumSize() != expected.size()) found.push_back("the window's least size");
  if (form.windowTitle() != QTr(window.caption)) found.push_back("the window's caption");
  if (!Matches(form.font(), window.font)) found.push_back("the window in " + Shown(form.font()));

  // Rows without a colour are held against the form's own text colour, whatever the desktop's
  // palette makes it. The Active group is named so that it does not matter whether the window is
  // active.
  const QColor system_text = form.palette().color(QPalette::Active, QPalette::WindowText);
  for (const ControlSpec& row : table.controls) {
    const std::string name = DisplayName(row);
    const QWidget* control = Member(form, row);
    // The checks below dereference the control, so a missing one is noted and the rest of its row
    // skipped.
    if (control == nullptr) {
      found.push_back(name + " missing");
      continue;
    }
    if (form.Control(row) != control) found.push_back(name + " found as another control");
    // The parent matters for the place as well: geometry() is relative to it, so the same numbers
    // in the wrong parent would show elsewhere. The cast gives both branches one type.
    const QWidget* holder = row.in_frame ? static_cast<const QWidget*>(form.Frame1) : &form;
    if (control->parentWidget() != holder) found.push_back(name + " in the wrong parent");
    const PixelRect px = ToPixels(row, 96);
    if (control->geometry() != QRect(px.left, px.top, px.width, px.height)) {
      found.push_back(name + " at " + Shown(control->geometry()));
    }
    if (row.text != nullptr && TextOf(control, row.kind) != QTr(row.text)) {
      found.push_back(name + " reads " + TextOf(control, row.kind).toStdString());
    }
    if (!Matches(control->font(), FontOf(table, row))) {
      found.push_back(name + " in " + Shown(control->font()));
    }
    const QColor text = control->palette().color(QPalette::Active, QPalette::WindowText);
    const QColor wanted = row.text_colour ? QColor(row.text_colour->red, row.text_colour->green,
                                                   row.text_colour->blue)
                                          : system_text;
    if (text != wanted) found.push_back(name + " in " + text.name().toStdString());
    // Fails both ways: for a missing hand and for a hand the row does not ask for.
    if ((control->cursor().shape() == Qt::PointingHandCursor) != row.hand_cursor) {
      found.push_back(name + " with the wrong mouse cursor");
    }
    if (row.kind == ControlKind::Label) {
      const bool centred = static_cast<const QLabel*>(control)->alignment() & Qt::AlignHCenter;
      if (centred != row.centred) found.push_back(name + " aligned wrongly");
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) joined += "\n  " + line;
  return joined;
}

TEST(WindowTable, TheWindowStandsAsTheTableSays) {
  const Form1 form;
  const auto mismatches = Mismatches(form, BuiltInForm1Table());
  EXPECT_TRUE(mismatches.empty()) << Joined(mismatches);
}

// Each case is checked twice. The unchanged window must differ from the changed table, or the
// comparison would be blind to the change and the second check would prove nothing; then a window
// built from the changed table must not differ at all.
TEST(WindowTable, AChangeInTheTableChangesTheWindowBuiltFromIt) {
  struct Case {
    const char* what;
    std::function<void(Form1Table&)> change;
  };
  const Case cases[] = {
      {"a button moved",
       [](Form1Table& t) {
         // FindControl gives a reference into `t`, so `auto&` is needed: a copy would leave the
         // table as it was. The button moves 20 pixels left and 30 down.
         auto& button = FindControl(t, "cmdExtractArchiv");
         button.left -= 300;
         button.top += 450;
       }},
      {"the progress box moved inside the frame",
       [](Form1Table& t) {
         auto& box = FindControl(t, "picProgress");
         box.left = 105;
         box.top = 300;
       }},
      {"a label of an array resized",
       [](Form1Table& t) {
         auto& label = FindControl(t, "Label1", 0);
         label.width = 3000;
         label.height = 450;
       }},
      {"the window larger and elsewhere",
       [](Form1Table& t) {
         // In pixels the window goes to 10,20 and becomes 534x400.
         t.window.left = 150;
         t.window.top = 300;
         t.window.width = 8010;
         t.window.height = 6000;
       }},
      {"a label in a font of its own",
       [](Form1Table& t) {
         FindControl(t, "Label2", 0).font = FontSpec{"Tahoma", 10, true, false};
       }},
      {"the link in the window's font",
       [](Form1Table& t) { FindControl(t, "lblURL").font = std::nullopt; }},
      {"a label coloured",
       [](Form1Table& t) {
         FindControl(t, "lblCopyright", 1).text_colour = Rgb{0xC0, 0, 0};
       }},
      {"a button's caption",
       [](Form1Table& t) { FindControl(t, "cmdMakeArchiv").text = "Packen"; }},
      {"the frame's caption", [](Form1Table& t) { FindControl(t, "Frame1").text = "Fortschritt"; }},
      {"a heading left-aligned",
       [](Form1Table& t) { FindControl(t, "Label1", 1).centred = false; }},
      {"the logo without the hand",
       [](Form1Table& t) { FindControl(t, "Image3").hand_cursor = false; }},
  };
  const Form1 designed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that the changes do not add up and the built-in table stays
    // as it is.
    Form1Table table = BuiltInForm1Table();
    c.change(table);
    // The change is one the comparison sees ...
    EXPECT_FALSE(Mismatches(designed, table).empty());
    // ... and the window built from the changed table follows it.
    const Form1 changed(table);
    const auto mismatches = Mismatches(changed, table);
    EXPECT_TRUE(mismatches.empty()) << Joined(mismatches);
  }
}

// The widgets that Tab visits, in the table's keyboard order: those that
// take focus and are shown (the progress box is hidden between runs).
std::vector<QWidget*> FocusOrder(const Form1& form, const Form1Table& table) {
  std::vector<QWidget*> order;
  for (const ControlSpec* row : TabOrder(table)) {
    QWidget* control = form.Control(*row);
    // isVisibleTo asks whether the control would show once the form does, so a control that was
    // itself hidden drops out without the form having to be on screen.
    if ((control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(&form)) {
      order.push_back(control);
    }
  }
  return order;
}

TEST(WindowTable, FocusStartsAndTabMovesInTheTablesKeyboardOrder) {
  Form1Table rotated = BuiltInForm1Table();
  // The unpack button first, the rest after it in their designed order.
  for (ControlSpec& control : rotated.controls) {
    // Raising the others by one frees index 0 for the unpack button and keeps their order: 0, 1, 2
    // become 1, 2, 3. Negative indexes stay as they are.
    if (control.tab_index >= 0) ++control.tab_index;
  }
  FindControl(rotated, "cmdExtractArchiv").tab_index = 0;
  for (const Form1Table* table : {&BuiltInForm1Table(), static_cast<const Form1Table*>(&rotated)}) {
    Form1 form(*table);
    form.cmdMakeArchiv->setEnabled(true);  // a disabled button takes no focus
    form.show();
    form.activateWindow();
    // Without an active window the application has no focus widget, so nothing below could be
    // checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const auto order = FocusOrder(form, *table);
    ASSERT_GE(order.size(), 5u);
    // The first pass checks the starting focus without a key; the later ones press Tab first. The
    // last pass wraps: with six controls, i is 6 and order[6 % 6] is the first again.
    for (std::size_t i = 0; i <= order.size(); ++i) {
      if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focused = QApplication::focusWidget();
      // Focus inside the combo box, such as in the line edit of an editable one, counts as the box
      // itself.
      if (focused && focused->parentWidget() == form.cmbPattern) focused = form.cmbPattern;
      // Round the window and back to the first.
      EXPECT_EQ(focused, order[i % order.size()])
          << i << ": " << (focused ? focused->metaObject()->className() : "none");
    }
  }
}

}  // namespace
}  // namespace ordnerpack
