// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Form1 as the shared table draws it: every control's class,
// text and place at 96 and at 144 dpi, its fonts and colours, the state at
// start, the keyboard order and the pointer over the link; and a place
// changed in the table moves the control.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ordnerpack/version.h"
#include "platform/text/translate.h"
#include "tests/win32/support/form1_fixture.h"
#include "window/form1_table.h"

namespace ordnerpack {
namespace {

using testing::Utf8;
using testing::Wide;
using testing::WindowsCanBeShown;
using win32::Form1;
using win32::TextOf;
using namespace std::string_literals;

// The buffer takes names of up to 63 characters, and GetClassNameW cuts longer ones. The longest
// class compared here, "OrdnerpackPictureBox", has 20.
std::string ClassOf(HWND control) {
  wchar_t name[64] = {};
  ::GetClassNameW(control, name, 64);
  return Utf8(name);
}

// The window class the system gives each kind of control.
std::string ExpectedClass(ControlKind kind) {
  // Several kinds share a system class: a frame is a group box, which Windows implements as a
  // Button. The class alone therefore does not prove the kind. A kind without a case falls through
  // to the empty string, which no real class name equals, so the comparison fails.
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
      return "Static";
    case ControlKind::TextBox:
      return "Edit";
    case ControlKind::CommandButton:
    case ControlKind::Frame:
      return "Button";
    case ControlKind::ComboBox:
      return "ComboBox";
    case ControlKind::PictureBox:
      return "OrdnerpackPictureBox";
  }
  return "";
}

// A text in the table wins and is compared in translation. Only rows without one reach the name
// checks, which cover the texts the window sets by itself; of those, the address and the mask are
// the same in both languages. Any other control must be empty.
std::string ExpectedText(const ControlSpec& row) {
  if (row.text != nullptr) return Tr(row.text);
  // The picture button's name for screen readers, which it does not show.
  if (std::string(row.name) == "cmdOrdner") return Tr("Verzeichnis auswählen");
  if (std::string(row.name) == "lblURL") return kWebAddress;
  if (std::string(row.name) == "cmbPattern") return "*.*";
  return "";
}

// A control's place relative to the window's client area, or to Frame1's
// for the controls inside it.
PixelRect PlaceOf(const Form1& form, HWND control, bool in_frame) {
  // GetWindowRect answers in screen coordinates. Mapping both corners to the form's client area
  // makes the result independent of where the window stands and of the size of its title bar and
  // borders.
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(HWND_DESKTOP, form.Handle(), reinterpret_cast<POINT*>(&box), 2);
  // Controls drawn inside Frame1 are still children of the form, as the class test checks, so the
  // frame's offset has to be taken off by hand. A box at 110,220 with the frame at 100,200 gives
  // 10,20.
  if (in_frame) {
    RECT frame{};
    ::GetWindowRect(form.Frame1, &frame);
    ::MapWindowPoints(HWND_DESKTOP, form.Handle(), reinterpret_cast<POINT*>(&frame), 2);
    ::OffsetRect(&box, -frame.left, -frame.top);
  }
  return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

// Rectangles are compared as text so that a failure shows all four numbers at once, such as "8,16
// 100x25" for left 8, top 16, width 100 and height 25.
std::string Shown(const PixelRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
         "x" + std::to_string(r.height);
}

// The parameter is the dpi. Each test builds its own Form1 in its body, which does not run after a
// skip in SetUp, so no window is created where none can be shown.
class Form1LookTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string reason;
    if (!WindowsCanBeShown(&reason)) GTEST_SKIP() << reason;
  }
};

TEST_P(Form1LookTest, EveryControlHasTheTablesClassTextAndPlace) {
  const int dpi = GetParam();
  const Form1Table& table = BuiltInForm1Table();
  Form1 form(table, dpi);
  EXPECT_EQ(form.Dpi(), dpi);
  for (const ControlSpec& row : table.controls) {
    SCOPED_TRACE(DisplayName(row));
    // Name and index together find the control, because controls such as lblCopyright form an
    // array under one name.
    HWND control = form.Control(row.name, row.index);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(::GetParent(control), form.Handle());
    EXPECT_EQ(ClassOf(control), ExpectedClass(row.kind));
    EXPECT_EQ(Utf8(TextOf(control)), ExpectedText(row));
    EXPECT_EQ(Shown(PlaceOf(form, control, row.in_frame)), Shown(ToPixels(row, dpi)));
  }
  // The client area and the window's place on the screen.
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  // A client rectangle starts at 0,0, so its right and bottom are the width and height. The
  // table's size is therefore that of the inside, while its left and top, checked below, place the
  // outer edge on the screen.
  EXPECT_EQ(client.right, TwipsToPixels(table.window.width, dpi));
  EXPECT_EQ(client.bottom, TwipsToPixels(table.window.height, dpi));
  RECT outer{};
  ::GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(outer.left, TwipsToPixels(table.window.left, dpi));
  EXPECT_EQ(outer.top, TwipsToPixels(table.window.top, dpi));
  EXPECT_EQ(Utf8(TextOf(form.Handle())), Tr(table.window.caption));
  const auto style = static_cast<DWORD>(::GetWindowLongW(form.Handle(), GWL_STYLE));
  // The style is a combination of several bits, so the masked value is compared with the whole of
  // it; a test for non-zero would pass with only one of them set.
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
}

TEST_P(Form1LookTest, FontsAndColoursAreTheTables) {
  const int dpi = GetParam();
  const Form1Table& table = BuiltInForm1Table();
  Form1 form(table, dpi);
  // A memory device context is enough, since it only receives the text colour and nothing is
  // painted on it.
  HDC dc = ::CreateCompatibleDC(nullptr);
  for (const ControlSpec& row : table.controls) {
    SCOPED_TRACE(DisplayName(row));
    HWND control = form.Control(row.name, row.index);
    if (row.kind != ControlKind::PictureBox && row.kind != ControlKind::Image) {
      auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
      // WM_GETFONT gives null for a control still using the system font, so this also proves that
      // the window has set one.
      ASSERT_NE(font, nullptr);
      LOGFONTW look{};
      ASSERT_NE(::GetObjectW(font, sizeof look, &look), 0);
      const FontSpec& expected = FontOf(table, row);
      EXPECT_EQ(Utf8(look.lfFaceName), expected.family);
      // A negative height asks for the character height without the internal leading. Points are
      // 1/72 inch: 8.25 points give -11 at 96 dpi, and at 144 dpi 16.5, which lround takes away
      // from zero, hence -17.
      EXPECT_EQ(look.lfHeight, -std::lround(expected.points * dpi / 72.0));
      EXPECT_EQ(look.lfWeight, expected.bold ? FW_BOLD : FW_NORMAL);
      EXPECT_EQ(look.lfUnderline != 0, expected.underline);
    }
    if (row.kind == ControlKind::Label) {
      // The colour the window gives the label's text when it paints.
      ::SetTextColor(dc, RGB(1, 2, 3));
      ::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(control));
      // A label without a colour of its own must leave the context as it was. The odd preset
      // colour shows that, and setting it again for each label keeps the previous label's colour
      // from counting.
      const COLORREF expected =
          row.text_colour ? RGB(row.text_colour->red, row.text_colour->green, row.text_colour->blue)
                          : RGB(1, 2, 3);
      EXPECT_EQ(::GetTextColor(dc), expected);
      const auto style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
      // The alignment is a number within the type bits, not a flag, and SS_LEFT is 0, so the
      // masked value must be compared as a whole.
      EXPECT_EQ(style & SS_TYPEMASK, static_cast<DWORD>(row.centred ? SS_CENTER : SS_LEFT));
      EXPECT_TRUE(style & SS_NOPREFIX);  // "&" is shown as itself
    }
  }
  ::DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Dpi, Form1LookTest, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& dpi) {
                           // Names the runs "At96" and "At144"; googletest allows only letters,
                           // digits and underscores here.
                           return "At" + std::to_string(dpi.param);
                         });

TEST(Form1Table, APlaceChangedInTheTableMovesTheControl) {
  std::string reason;
  if (!WindowsCanBeShown(&reason)) GTEST_SKIP() << reason;
  // This is a copy, and FindControl returns references into it. The edits below therefore reach
  // `moved` but not the built-in table, which is used again for comparison.
  Form1Table table = BuiltInForm1Table();
  ControlSpec& button = FindControl(table, "cmdExtractArchiv");
  // Taken as twips of 1/1440 inch, 300 is 20 pixels at 96 dpi and 30 at 144. The other changes
  // also come to whole pixels at both, so rounding cannot hide a move.
  button.left += 300;
  button.top += 150;
  button.width -= 450;
  ControlSpec& bar = FindControl(table, "picProgress");
  bar.top += 60;
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    Form1 moved(table, dpi);
    EXPECT_EQ(Shown(PlaceOf(moved, moved.cmdExtractArchiv, false)), Shown(ToPixels(button, dpi)));
    EXPECT_EQ(Shown(PlaceOf(moved, moved.picProgress.Handle(), true)), Shown(ToPixels(bar, dpi)));
    Form1 built_in(BuiltInForm1Table(), dpi);
    EXPECT_NE(Shown(PlaceOf(built_in, built_in.cmdExtractArchiv, false)),
              Shown(PlaceOf(moved, moved.cmdExtractArchiv, false)));
  }
}

// German, English where the user's language is not German, as the command
// line decides: the catalog's language rules, then Windows' display language.
TEST(Form1Language, EnglishWhereTheUserLanguageIsNotGerman) {
  std::string reason;
  if (!WindowsCanBeShown(&reason)) GTEST_SKIP() << reason;
  struct Case {
    const wchar_t* locale;
    const char* caption;
    const char* pack_button;
    const char* folder_button;
  };
  // German stands last on purpose: the loop's final UseUserLanguage call runs under it, and
  // clearing the variable afterwards does not choose a language again.
  const Case cases[] = {
      {L"en_US.UTF-8", "Create your own file archives", "Create archive file", "Choose folder"},
      {L"de_DE.UTF-8", "Eigene Datei-Archive erstellen", "Archivdatei erstellen",
       "Verzeichnis auswählen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.locale));
    ::SetEnvironmentVariableW(L"LC_ALL", c.locale);
    // The order matters: the variable is set, then the language is chosen, and only then is a new
    // window built with its texts.
    UseUserLanguage();
    Form1 form;
    EXPECT_EQ(Utf8(TextOf(form.Handle())), c.caption);
    EXPECT_EQ(Utf8(TextOf(form.cmdMakeArchiv)), c.pack_button);
    EXPECT_EQ(Utf8(TextOf(form.cmdOrdner)), c.folder_button);
  }
  // German again, the texts' own language, for the tests that follow.
  ::SetEnvironmentVariableW(L"LC_ALL", nullptr);
}

using Form1StartTest = testing::Form1Fixture;

TEST_F(Form1StartTest, StartsWithPackingDisabledTheMaskAndAnEmptyStatusFrame) {
  EXPECT_FALSE(::IsWindowEnabled(form_->cmdMakeArchiv));
  EXPECT_TRUE(::IsWindowEnabled(form_->cmdExtractArchiv));
  EXPECT_EQ(Utf8(TextOf(form_->cmbPattern)), "*.*");
  EXPECT_EQ(::SendMessageW(form_->cmbPattern, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(Utf8(TextOf(form_->txtOrdner)), "");
  EXPECT_TRUE(::GetWindowLongW(form_->txtOrdner, GWL_STYLE) & ES_READONLY);
  // Nothing visible stands in the frame: the progress box is hidden.
  EXPECT_FALSE(::IsWindowVisible(form_->picProgress.Handle()));
  RECT frame{};
  ::GetWindowRect(form_->Frame1, &frame);
  // The controls are all siblings under the form, so this walk meets those drawn in the frame too.
  // Frame1 is left out because it would overlap itself, and hidden controls do not count.
  // Rectangles that merely touch do not intersect.
  for (HWND child = ::GetWindow(form_->Handle(), GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT box{};
    ::GetWindowRect(child, &box);
    RECT common{};
    if (child != form_->Frame1 && ::IsWindowVisible(child)) {
      EXPECT_FALSE(::IntersectRect(&common, &box, &frame)) << ClassOf(child);
    }
  }
  // The program's icon and the folder button's picture.
  EXPECT_NE(::GetClassLongPtrW(form_->Handle(), GCLP_HICON), 0);
  EXPECT_NE(::SendMessageW(form_->cmdOrdner, BM_GETIMAGE, IMAGE_ICON, 0), 0);
  EXPECT_NE(::SendMessageW(form_->Image3, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

// The control that has the focus, a combo box for its edit field.
HWND Focused() {
  // In an editable combo box the inner edit field holds the focus, so its parent is returned to
  // match the handle the form knows. Any other control's parent is the form, whose class is not
  // ComboBox.
  HWND focused = ::GetFocus();
  wchar_t name[64] = {};
  ::GetClassNameW(::GetParent(focused), name, 64);
  return std::wstring(name) == L"ComboBox" ? ::GetParent(focused) : focused;
}

// Sends the key through the program's own DispatchOne, so that its keyboard handling is tested and
// not just the control's. The message goes to whatever has the focus at that moment.
void PressKey(WPARAM key, bool shift = false) {
  MSG message{::GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
  BYTE keys[256] = {};
  if (shift) {
    ::GetKeyboardState(keys);
    // A message built by hand does not change the thread's key state, where the high bit 0x80
    // means a key is down. It is cleared afterwards, or every later key would count as shifted.
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
  }
  win32::DispatchOne(message);
  if (shift) {
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
  }
}

TEST_F(Form1StartTest, FocusStartsInTheFolderFieldAndTabFollowsTheTablesOrder) {
  ASSERT_EQ(Focused(), form_->txtOrdner);
  // The order of the table, less what cannot take the focus now (the pack
  // button disabled, the progress box hidden), and round again.
  std::vector<HWND> expected;
  for (const ControlSpec* row : TabOrder(form_->Table())) {
    HWND control = form_->Control(row->name, row->index);
    if (::IsWindowEnabled(control) && ::IsWindowVisible(control)) expected.push_back(control);
  }
  // Guards the loop and the call to back() below, which needs a list that is not empty.
  ASSERT_EQ(expected.size(), 5u);
  for (std::size_t step = 1; step <= expected.size(); ++step) {
    PressKey(VK_TAB);
    // With five controls, steps 1 to 4 expect entries 1 to 4 and step 5 expects entry 0, the
    // folder field again. Shift+Tab from there must then land on the last entry.
    EXPECT_EQ(Focused(), expected[step % expected.size()]) << "after Tab " << step;
  }
  PressKey(VK_TAB, true);
  EXPECT_EQ(Focused(), expected.back()) << "after Shift+Tab";
}

TEST_F(Form1StartTest, EnterAndSpacePressTheFocusedButtonAndOpenTheLink) {
  // An empty answer stands for a cancelled dialog, so the button press ends after the request that
  // is counted here.
  dialogs_.open_answers.push_back(std::nullopt);
  ::SetFocus(form_->cmdExtractArchiv);
  PressKey(VK_RETURN);
  EXPECT_EQ(dialogs_.open_requests.size(), 1u);
  ::SetFocus(form_->lblURL);
  PressKey(VK_RETURN);
  PressKey(VK_SPACE);
  EXPECT_EQ(dialogs_.opened, (std::vector<std::wstring>(2, Wide("http://"s + kWebAddress))));
}

TEST_F(Form1StartTest, ThePointerIsAHandOverTheLinkAndTheLogoOnly) {
  HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
  // The arrow is set before each query, so a hand left over from the previous control cannot pass
  // for this one's. System cursors are shared, which lets the handles be compared directly.
  const auto pointer_over = [&](HWND control) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  EXPECT_EQ(pointer_over(form_->lblURL), hand);
  EXPECT_EQ(pointer_over(form_->Image3), hand);
  EXPECT_NE(pointer_over(form_->lblCopyright[0]), hand);
  EXPECT_NE(pointer_over(form_->cmdExtractArchiv), hand);
}

TEST_F(Form1StartTest, TheLinkAndTheLogoOpenTheAddressWithTheWaitPointer) {
  form_->lblURL_Click();
  form_->Image3_Click();
  const std::wstring address = Wide("http://"s + kWebAddress);
  EXPECT_EQ(dialogs_.opened, (std::vector<std::wstring>{address, address}));
  // The wait pointer must be showing at the moment the address is opened, and be gone again once
  // the handlers have returned.
  EXPECT_EQ(dialogs_.pointer_was_wait, (std::vector<bool>{true, true}));
  EXPECT_FALSE(win32::WaitPointerShown());
  EXPECT_EQ(dialogs_.owners, (std::vector<HWND>{form_->Handle(), form_->Handle()}));
}

}  // namespace
}  // namespace ordnerpack
