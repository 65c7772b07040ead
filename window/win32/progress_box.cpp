// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/progress_box.h"

#include <algorithm>
#include <cmath>

#include "archive/progress.h"
#include "window/progress_steps.h"

namespace ordnerpack::win32 {
namespace {

// The static local's initialiser runs on the first call only, so creating further boxes does not
// register the class again.
void RegisterClassOnce() {
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    // Messages sent while the window is being created get the default handling, since no object is
    // tied to the window yet; Create puts Procedure in afterwards.
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = ProgressBox::ClassName();
    return ::RegisterClassExW(&type) != 0;
  }();
  (void)registered;
}

}  // namespace

const wchar_t* ProgressBox::ClassName() { return L"OrdnerpackPictureBox"; }

ProgressBox::~ProgressBox() {
  // GDI does not delete a bitmap that is still selected into a device context, so the original one
  // goes back in first.
  if (drawing_ != nullptr) {
    ::SelectObject(drawing_, original_bitmap_);
    ::DeleteDC(drawing_);
  }
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

// The window keeps this object's address, so the object must stay where it is while the window
// lives. The address is stored before Procedure is installed, which reads it on each message.
void ProgressBox::Create(HWND parent, int id) {
  RegisterClassOnce();
  window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, ClassName(), L"",
                              WS_CHILD | WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
}

LRESULT CALLBACK ProgressBox::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* box = reinterpret_cast<ProgressBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (box != nullptr) {
    switch (message) {
      case WM_PAINT:
        box->Paint();
        return 0;
      case WM_ERASEBKGND:
        // Nonzero tells Windows that the background is done, which spares the box a flicker
        // between erasing and painting.
        return 1;  // the drawing covers the whole inner area
      case WM_SIZE:
        box->FitDrawing();
        return 0;
      default:
        break;
    }
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

int ProgressBox::ScaleWidth() const {
  RECT inner{};
  ::GetClientRect(window_, &inner);
  // A client rectangle starts at 0, 0, so its right edge is the width, without the sunken border.
  return inner.right;
}

int ProgressBox::ScaleHeight() const {
  RECT inner{};
  ::GetClientRect(window_, &inner);
  return inner.bottom;
}

void ProgressBox::FitDrawing() {
  // The box is created with size 0 x 0; the drawing is still at least 1 x 1 then.
  const int width = std::max(ScaleWidth(), 1);
  const int height = std::max(ScaleHeight(), 1);
  // With the size unchanged this costs next to nothing, so the drawing methods can call it first
  // and rely on drawing_ being there.
  if (drawing_ != nullptr && width == drawing_width_ && height == drawing_height_) return;
  HDC screen = ::GetDC(window_);
  HDC drawing = ::CreateCompatibleDC(screen);
  // Made from the window's context, not from the new memory one, whose initial bitmap is
  // monochrome and would give a bitmap without colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(window_, screen);
  HGDIOBJ original = ::SelectObject(drawing, bitmap);
  // A resized box (a new dpi) keeps the part of its drawing that still fits.
  RECT all{0, 0, width, height};
  ::FillRect(drawing, &all, ::GetSysColorBrush(COLOR_BTNFACE));
  // The old drawing is copied before it is freed. Growing from 200 to 300 pixels in width copies
  // 200 columns and leaves the other 100 in the button colour.
  if (drawing_ != nullptr) {
    ::BitBlt(drawing, 0, 0, std::min(width, drawing_width_), std::min(height, drawing_height_),
             drawing_, 0, 0, SRCCOPY);
    ::SelectObject(drawing_, original_bitmap_);
    ::DeleteDC(drawing_);
    ::DeleteObject(bitmap_);
  }
  drawing_ = drawing;
  bitmap_ = bitmap;
  original_bitmap_ = original;
  drawing_width_ = width;
  drawing_height_ = height;
}

void ProgressBox::Paint() {
  PAINTSTRUCT paint{};
  // BeginPaint also marks the window as painted; without it Windows would keep sending WM_PAINT.
  HDC screen = ::BeginPaint(window_, &paint);
  FitDrawing();
  ::BitBlt(screen, 0, 0, drawing_width_, drawing_height_, drawing_, 0, 0, SRCCOPY);
  ::EndPaint(window_, &paint);
}

void ProgressBox::Cls() {
  FitDrawing();
  RECT all{0, 0, drawing_width_, drawing_height_};
  ::FillRect(drawing_, &all, ::GetSysColorBrush(COLOR_BTNFACE));
}

// FillRect leaves out the right and bottom edges, hence the added 1: x from 0 to 50 fills 51
// columns. The corners may come in either order.
void ProgressBox::FillBox(int x1, int y1, int x2, int y2, COLORREF colour) {
  FitDrawing();
  // Both corners belong to the box, as a drawn line's end points do.
  RECT box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(drawing_, &box, brush);
  ::DeleteObject(brush);
}

SIZE ProgressBox::TextExtent(const std::wstring& text) {
  FitDrawing();
  // The former font is put back after use, so that font_ does not stay selected here when its
  // owner deletes it, as Form1::MakeFonts does after handing out new ones.
  HGDIOBJ before =
      ::SelectObject(drawing_, font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{};
  ::GetTextExtentPoint32W(drawing_, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(drawing_, before);
  return extent;
}

void ProgressBox::PrintAt(float x, float y, const std::wstring& text, COLORREF colour) {
  FitDrawing();
  HGDIOBJ before =
      ::SelectObject(drawing_, font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(drawing_, TRANSPARENT);
  ::SetTextColor(drawing_, colour);
  ::TextOutW(drawing_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
             text.c_str(), static_cast<int>(text.size()));
  ::SelectObject(drawing_, before);
}

// Gives CLR_INVALID before the first drawing exists and for a point outside it.
COLORREF ProgressBox::PixelAt(int x, int y) const {
  return drawing_ != nullptr ? ::GetPixel(drawing_, x, y) : CLR_INVALID;
}

void ProgressBox::Refresh() {
  ::InvalidateRect(window_, nullptr, FALSE);
  ::UpdateWindow(window_);
}

void ProgressBox::ShowPosition(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
  DrawProgress(*this, value, minimum, maximum, true);
  // The position is kept as clamped, so Value() agrees with the bar that was drawn.
  value_ = ClampedPosition(value, minimum, maximum);
}

void ProgressBox::Clear() {
  Cls();
  Refresh();
  value_ = 0;
}

void DrawProgress(ProgressBox& picBar, std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                  bool bShowPercent) {
  nValue = ClampedPosition(nValue, nMin, nMax);
  const auto nPercent = static_cast<std::int16_t>(ProgressPercent(nValue, nMax));
  picBar.Cls();
  // At 0 the box stays empty, without even a "0 %".
  if (nValue > 0) {
    const std::int32_t nWidth = BarWidth(picBar.ScaleWidth(), nPercent);
    picBar.FillBox(0, 0, nWidth, picBar.ScaleHeight(), kBarColourNumber);
    if (bShowPercent) {
      const std::wstring sText = std::to_wstring(nPercent) + L" %";
      const SIZE extent = picBar.TextExtent(sText);
      // The halves survive until PrintAt rounds: a box 200 wide and a text 31 wide give 84.5,
      // printed at 85.
      const float x = static_cast<float>(picBar.ScaleWidth() - extent.cx) / 2;
      const float y = static_cast<float>(picBar.ScaleHeight() - extent.cy) / 2;
      picBar.PrintAt(
          x, y, sText,
          TextOverBar(static_cast<float>(nWidth), x) ? kTextOverBarNumber : kTextBesideBarNumber);
    }
  }
  // Bar and text reach the screen together, and at 0 this is what shows the emptied box.
  picBar.Refresh();
}

}  // namespace ordnerpack::win32
