// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's look on Windows: the window itself, its sixteen controls from the
// shared table, their fonts, colours and pictures, and their places in
// pixels at the window's dpi.
#include "window/win32/form1.h"
// After windows.h, which form1.h brings:
#include <commctrl.h>

#include <cmath>
#include <stdexcept>
#include <utility>

#include "ordnerpack/version.h"
#include "platform/text/translate.h"
#include "platform/text/win32/utf16.h"
#include "window/win32/resource_ids.h"

namespace ordnerpack::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"OrdnerpackForm1";
// Not WS_CLIPCHILDREN: the frame leaves its inside to the window's own
// background, which the window then paints.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// The control ids start above the dialog manager's own (IDOK, IDCANCEL).
constexpr int kFirstControlId = 100;
// Room below the combo box's field for its list of masks.
constexpr int kDroppedListTwips = 1500;

// The layout is given in twips; a pixel at `dpi` is 1440 / dpi twips.
int Px(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }

const wchar_t* ClassFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
      return WC_STATICW;
    case ControlKind::TextBox:
      return WC_EDITW;
    case ControlKind::CommandButton:
    case ControlKind::Frame:
      return WC_BUTTONW;
    case ControlKind::ComboBox:
      return WC_COMBOBOXW;
    case ControlKind::PictureBox:
      return ProgressBox::ClassName();
  }
  return WC_STATICW;
}

DWORD StyleFor(const ControlSpec& row) {
  // Every control is a group of its own, so that the arrow keys move
  // nothing between controls, as in the Qt window.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP;
  if (row.tab_index >= 0) style |= WS_TABSTOP;
  switch (row.kind) {
    case ControlKind::Label:
      // "&" is shown as itself, not taken for an access key.
      style |= SS_NOPREFIX | (row.centred ? SS_CENTER : SS_LEFT);
      if (row.hand_cursor) style |= SS_NOTIFY;
      break;
    case ControlKind::Image:
      style |= SS_BITMAP | SS_REALSIZECONTROL | SS_NOTIFY;
      break;
    case ControlKind::TextBox:
      // Locked: shows the chosen folder, the user cannot type into it.
      style |= ES_READONLY | ES_AUTOHSCROLL;
      break;
    case ControlKind::CommandButton:
      style |= BS_PUSHBUTTON | (row.text == nullptr ? BS_ICON : 0);
      break;
    case ControlKind::Frame:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::ComboBox:
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      break;
    case ControlKind::PictureBox:
      break;
  }
  return style;
}

// The text a control starts with: its catalog text in the user's language,
// the web address for the link, nothing for the rest.
std::wstring StartingText(const ControlSpec& row) {
  if (row.text != nullptr) return ToWide(Tr(row.text));
  if (std::string_view(row.name) == "lblURL") return ToWide(kWebAddress);
  return std::wstring();
}

HFONT MakeFont(const FontSpec& font, int dpi) {
  LOGFONTW look{};
  look.lfHeight = -static_cast<LONG>(std::lround(font.points * dpi / 72.0));
  look.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  look.lfUnderline = font.underline ? TRUE : FALSE;
  look.lfCharSet = DEFAULT_CHARSET;
  look.lfOutPrecision = OUT_DEFAULT_PRECIS;
  look.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  look.lfQuality = DEFAULT_QUALITY;
  look.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  const std::wstring family = ToWide(font.family);
  family.copy(look.lfFaceName, LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&look);
}

// The link label takes the keyboard's focus: Space opens it, as Enter does
// (Form1::PressFocused), and a focus rectangle shows where the focus is.
LRESULT CALLBACK LinkProcedure(HWND link, UINT message, WPARAM wparam, LPARAM lparam,
                               UINT_PTR /*id*/, DWORD_PTR form) {
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) {
        reinterpret_cast<Form1*>(form)->lblURL_Click();
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(link, nullptr, TRUE);
      break;
    case WM_PAINT: {
      const LRESULT painted = ::DefSubclassProc(link, message, wparam, lparam);
      if (::GetFocus() == link) {
        HDC dc = ::GetDC(link);
        RECT all{};
        ::GetClientRect(link, &all);
        ::DrawFocusRect(dc, &all);
        ::ReleaseDC(link, dc);
      }
      return painted;
    }
    default:
      break;
  }
  return ::DefSubclassProc(link, message, wparam, lparam);
}

}  // namespace

void Form1::CreateWindowItself() {
  static const bool registered = [] {
    HINSTANCE program = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &Form1::Procedure;
    type.hInstance = program;
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kWindowClass;
    type.hIcon = static_cast<HICON>(::LoadImageW(program, MAKEINTRESOURCEW(ORDNERPACK_PROGRAM_ICON),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                 ::GetSystemMetrics(SM_CYICON), 0));
    type.hIconSm = static_cast<HICON>(
        ::LoadImageW(program, MAKEINTRESOURCEW(ORDNERPACK_PROGRAM_ICON), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    return ::RegisterClassExW(&type) != 0;
  }();
  (void)registered;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  const std::wstring caption = ToWide(Tr(table_.window.caption));
  window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, caption.c_str(), kWindowStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed for Form1");
}

HWND Form1::CreateControl(const ControlSpec& row, int id) {
  const DWORD ex_style = row.kind == ControlKind::TextBox ? WS_EX_CLIENTEDGE : 0;
  const std::wstring text = StartingText(row);
  return ::CreateWindowExW(ex_style, ClassFor(row.kind), text.c_str(), StyleFor(row), 0, 0, 0, 0,
                           window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

void Form1::CreateControls() {
  // The dialog manager's Tab follows the order in which the controls were
  // made: first those that take the focus, in keyboard order, then the rest.
  std::array<bool, kForm1ControlCount> made{};
  const auto make = [&](const ControlSpec* row) {
    const auto at = static_cast<std::size_t>(row - table_.controls.data());
    const int id = kFirstControlId + static_cast<int>(at);
    if (row->kind == ControlKind::PictureBox) {
      picProgress.Create(window_, id);
      controls_[at] = picProgress.Handle();
    } else {
      controls_[at] = CreateControl(*row, id);
    }
    made[at] = true;
  };
  for (const ControlSpec* row : TabOrder(table_)) make(row);
  for (std::size_t at = 0; at < table_.controls.size(); ++at) {
    if (!made[at]) make(&table_.controls[at]);
  }
  for (std::size_t at = 0; at < Label1.size(); ++at)
    Label1[at] = Control("Label1", static_cast<int>(at));
  for (std::size_t at = 0; at < Label2.size(); ++at)
    Label2[at] = Control("Label2", static_cast<int>(at));
  for (std::size_t at = 0; at < lblCopyright.size(); ++at) {
    lblCopyright[at] = Control("lblCopyright", static_cast<int>(at));
  }
  txtOrdner = Control("txtOrdner");
  cmdOrdner = Control("cmdOrdner");
  cmbPattern = Control("cmbPattern");
  cmdMakeArchiv = Control("cmdMakeArchiv");
  cmdExtractArchiv = Control("cmdExtractArchiv");
  Frame1 = Control("Frame1");
  Image3 = Control("Image3");
  lblURL = Control("lblURL");
  ::SetWindowSubclass(lblURL, &LinkProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
  NameTheFolderButton();
  ::EnableWindow(cmdMakeArchiv, FALSE);
}

void Form1::NameTheFolderButton() {
  // The button shows only its picture; its text is what a screen reader
  // says, and its tooltip says the same.
  // TRANSLATORS: tooltip and accessible name of the folder button.
  const std::wstring name = ToWide(Tr("Verzeichnis auswählen"));
  ::SetWindowTextW(cmdOrdner, name.c_str());
  tooltip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(cmdOrdner);
  tool.lpszText = const_cast<wchar_t*>(name.c_str());
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HWND Form1::Control(std::string_view name, int index) const {
  const ControlSpec& row = FindControl(table_, name, index);
  return controls_[static_cast<std::size_t>(&row - table_.controls.data())];
}

const ControlSpec* Form1::SpecOf(HWND control) const {
  for (std::size_t at = 0; at < controls_.size(); ++at) {
    if (controls_[at] == control) return &table_.controls[at];
  }
  return nullptr;
}

void Form1::ApplyDpi(int dpi) {
  dpi_ = dpi;
  MakeFonts();
  LoadPictures();
  PlaceControls();
}

void Form1::MakeFonts() {
  // The new fonts are made and handed out before the old ones go, so that
  // no control is ever left with a deleted font.
  Font window_font(MakeFont(table_.window.font, dpi_));
  std::array<Font, kForm1ControlCount> fonts;
  for (std::size_t at = 0; at < controls_.size(); ++at) {
    const ControlSpec& row = table_.controls[at];
    if (row.font) fonts[at].reset(MakeFont(*row.font, dpi_));
    HFONT font = fonts[at] ? fonts[at].get() : window_font.get();
    ::SendMessageW(controls_[at], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The percentage is measured and printed in the box's font.
    if (row.kind == ControlKind::PictureBox) picProgress.SetFont(font);
  }
  window_font_ = std::move(window_font);
  fonts_ = std::move(fonts);
}

void Form1::LoadPictures() {
  HINSTANCE program = ::GetModuleHandleW(nullptr);
  // The folder picture is 16 x 16 at 96 dpi, larger at a larger scale.
  const int side = ::MulDiv(16, dpi_, 96);
  HICON icon = static_cast<HICON>(::LoadImageW(program, MAKEINTRESOURCEW(ORDNERPACK_FOLDER_ICON),
                                               IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
  ::SendMessageW(cmdOrdner, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  if (folder_icon_ != nullptr) ::DestroyIcon(folder_icon_);
  folder_icon_ = icon;
  if (logo_ == nullptr) {
    // The logo stretches to the image control's size (SS_REALSIZECONTROL).
    logo_ = static_cast<HBITMAP>(::LoadImageW(program, MAKEINTRESOURCEW(ORDNERPACK_LOGO_BITMAP),
                                              IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    ::SendMessageW(Image3, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));
  }
}

void Form1::PlaceControls() {
  const ControlSpec& frame = FindControl(table_, "Frame1");
  for (std::size_t at = 0; at < controls_.size(); ++at) {
    const ControlSpec& row = table_.controls[at];
    int left = Px(row.left, dpi_);
    int top = Px(row.top, dpi_);
    // picProgress is placed inside Frame1, each offset converted alone.
    if (row.in_frame) {
      left += Px(frame.left, dpi_);
      top += Px(frame.top, dpi_);
    }
    const int width = Px(row.width, dpi_);
    const int height = Px(row.height, dpi_);
    if (row.kind == ControlKind::ComboBox) {
      ::SetWindowPos(controls_[at], nullptr, left, top, width, height + Px(kDroppedListTwips, dpi_),
                     SWP_NOZORDER | SWP_NOACTIVATE);
      FitComboHeight(height);
    } else {
      ::SetWindowPos(controls_[at], nullptr, left, top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void Form1::FitComboHeight(int height) {
  // A drop-down combo box is as high as its field's items plus its border;
  // its window's height is that of the opened list. The field's item height
  // is set so that the closed box has the table's height. How the item
  // height adds up to the box's height differs between systems (Wine adds
  // two pixels more than Windows), so the box is measured after each step.
  LRESULT item = ::SendMessageW(cmbPattern, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (item == CB_ERR) return;
  for (int attempt = 0; attempt < 4; ++attempt) {
    RECT box{};
    ::GetWindowRect(cmbPattern, &box);
    const int difference = height - (box.bottom - box.top);
    if (difference == 0 || item + difference < 1) return;
    item += difference;
    ::SendMessageW(cmbPattern, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
  }
}

SIZE Form1::OuterSize() const {
  RECT outer{0, 0, Px(table_.window.width, dpi_), Px(table_.window.height, dpi_)};
  // The frame is the system's, drawn at the dpi of the monitor, also where
  // the content keeps a forced dpi.
  ::AdjustWindowRectExForDpi(&outer, kWindowStyle, FALSE, kWindowExStyle,
                             ::GetDpiForWindow(window_));
  return {outer.right - outer.left, outer.bottom - outer.top};
}

void Form1::PlaceWindow() {
  const SIZE outer = OuterSize();
  ::SetWindowPos(window_, nullptr, Px(table_.window.left, dpi_), Px(table_.window.top, dpi_),
                 outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Form1::ColourOf(HDC dc, HWND control) {
  const ControlSpec* row = SpecOf(control);
  if (row != nullptr && row->kind == ControlKind::TextBox) {
    // Locked, but white like a field one may type into: it holds a value.
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
  }
  if (row != nullptr && row->text_colour) {
    const Rgb& colour = *row->text_colour;
    ::SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
  }
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace ordnerpack::win32
