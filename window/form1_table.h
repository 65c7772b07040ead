// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's look in one table that every window of the program reads: the
// window's own place, size, caption and font, and its sixteen controls with
// kind, place and size, font, text colour and text. Plain C++, no toolkit:
// the Qt window and the Win32 window are both built from it.
//
// Places and sizes are twips (1/1440 inch); TwipsToPixels turns them into
// pixels at a dpi, the same way for both windows. Texts are the German
// catalog ids, marked with TrNoop; each window translates them where it
// shows them (QTr, Tr).
//
// A window is built from BuiltInForm1Table() unless its constructor is given
// another table, which it copies and reads once, while it builds itself. A
// test copies the built-in table, changes a place (FindControl on the copy)
// and builds a window from the copy; the built-in table never changes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordnerpack {

enum class ControlKind { Label, TextBox, CommandButton, ComboBox, Frame, PictureBox, Image };

struct FontSpec {
  const char* family;  // the designed face; a window may fall back to a similar one
  double points;
  bool bold;
  bool underline;
};

struct Rgb {
  unsigned char red, green, blue;
};

struct ControlSpec {
  const char* name;  // the name the code uses: "Label1", "txtOrdner"
  int index;         // the element of a control array (Label1(0)), or -1
  ControlKind kind;
  bool in_frame;                 // placed inside Frame1, else in the client area
  int left, top, width, height;  // twips
  // The German catalog id of the control's text or caption, or nullptr where
  // it shows something else: nothing (txtOrdner), a picture (cmdOrdner,
  // Image3), the mask list (cmbPattern), the progress bar (picProgress) or
  // the web address (lblURL).
  const char* text;
  std::optional<FontSpec> font;    // nullopt: the window's font
  std::optional<Rgb> text_colour;  // nullopt: the system's text colour
  bool centred;                    // text centred, else left-aligned
  bool hand_cursor;                // the pointing hand while the mouse is over it
  int tab_index;                   // place in the keyboard order from 0, or -1: takes no focus
};

struct WindowSpec {
  int left, top;        // twips from the screen's top-left corner
  int width, height;    // the client area, twips; also its least size
  const char* caption;  // German catalog id
  FontSpec font;        // used by every control without a font of its own
};

inline constexpr int kForm1ControlCount = 16;

struct Form1Table {
  WindowSpec window;
  std::array<ControlSpec, kForm1ControlCount> controls;  // top to bottom
};

// The window as designed.
const Form1Table& BuiltInForm1Table();

// The control `name` (with `index` for an element of a control array);
// throws std::out_of_range when the table has no such control.
const ControlSpec& FindControl(const Form1Table& table, std::string_view name, int index = -1);
ControlSpec& FindControl(Form1Table& table, std::string_view name, int index = -1);

// "Label1(0)" for an array element, else the bare name.
std::string DisplayName(const ControlSpec& control);

// The controls that take focus, in keyboard order; the first one has the
// focus at start.
std::vector<const ControlSpec*> TabOrder(const Form1Table& table);

// The control's own font, else the window's.
const FontSpec& FontOf(const Form1Table& table, const ControlSpec& control);

// `twips` in pixels at `dpi`, rounded to the nearest pixel with halves away
// from zero, as the system's MulDiv(twips, dpi, 1440) rounds. At 96 dpi a
// pixel is 15 twips and this is (twips + 7) / 15 for every twips >= 0.
constexpr int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  const long long half = 720;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / 1440 : -((-scaled + half) / 1440));
}

// A control's place and size in pixels at `dpi`, each value converted alone.
struct PixelRect {
  int left, top, width, height;
};
constexpr PixelRect ToPixels(const ControlSpec& control, int dpi) {
  return {TwipsToPixels(control.left, dpi), TwipsToPixels(control.top, dpi),
          TwipsToPixels(control.width, dpi), TwipsToPixels(control.height, dpi)};
}

}  // namespace ordnerpack
