// SPDX-License-Identifier: GPL-3.0-or-later
// The picture box that shows a run's progress: a child window whose drawing
// goes to a bitmap of its own, which every repaint shows, so that what was
// painted stays until it is painted over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/win32/windows_api.h"

namespace ordnerpack::win32 {

class ProgressBox {
 public:
  // The window class of every picture box, registered once.
  static const wchar_t* ClassName();

  ProgressBox() = default;
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  // Makes the box's window, hidden, with the system's sunken border.
  void Create(HWND parent, int id);
  HWND Handle() const { return window_; }
  // The font text is measured and printed in; the caller keeps it alive.
  void SetFont(HFONT font) { font_ = font; }

  // Paints position `value` of `minimum`..`maximum` with its percentage.
  void ShowPosition(std::int32_t value, std::int32_t minimum, std::int32_t maximum);
  // No drawing and position 0, as at the start of a run.
  void Clear();

  std::int32_t Value() const { return value_; }

  // The drawing primitives, in pixels of the inner area.
  void Cls();
  void FillBox(int x1, int y1, int x2, int y2, COLORREF colour);
  SIZE TextExtent(const std::wstring& text);
  void PrintAt(float x, float y, const std::wstring& text, COLORREF colour);
  int ScaleWidth() const;
  int ScaleHeight() const;
  // The colour of the pixel at (x, y) of the drawing.
  COLORREF PixelAt(int x, int y) const;
  // Shows the drawing now, not at the next idle moment.
  void Refresh();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void FitDrawing();
  void Paint();

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HDC drawing_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_bitmap_ = nullptr;
  int drawing_width_ = 0;
  int drawing_height_ = 0;
  std::int32_t value_ = 0;
};

// Paints a horizontal bar for nValue between nMin and nMax into picBar, with
// the percentage centred on it when bShowPercent is set. Repaints from scratch.
void DrawProgress(ProgressBox& picBar, std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                  bool bShowPercent);

}  // namespace ordnerpack::win32
