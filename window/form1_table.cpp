// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/form1_table.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/translate.h"

namespace ordnerpack {
namespace {

constexpr FontSpec Tahoma(double points, bool bold = false, bool underline = false) {
  return {"Tahoma", points, bold, underline};
}

constexpr Rgb kTeal{0x00, 0x80, 0x80};  // &H808000
constexpr Rgb kNavy{0x00, 0x00, 0x80};  // &H800000

constexpr auto kLabel = ControlKind::Label;
constexpr auto kButton = ControlKind::CommandButton;
constexpr bool kInFrame = true;
constexpr bool kInClient = false;
constexpr bool kCentred = true;
constexpr bool kLeft = false;
constexpr bool kHand = true;
constexpr bool kArrow = false;
constexpr int kNoFocus = -1;
constexpr std::nullopt_t kWindowFont = std::nullopt;
constexpr std::nullopt_t kSystemColour = std::nullopt;

// name, index, kind, where, left, top, width, height, text, font, colour,
// alignment, cursor, keyboard order.
constexpr Form1Table kBuiltIn{
    {2325, 1140, 6840, 5055,
     // TRANSLATORS: the window's caption, repeated as its heading.
     TrNoop("Eigene Datei-Archive erstellen"), Tahoma(8.25)},
    {{
        {"Label1", 0, kLabel, kInClient, 105, 210, 6525, 330,
         // TRANSLATORS: the heading with the maker's name and tagline.
         TrNoop("Ordnerpack – Packen & Entpacken leicht gemacht"), Tahoma(11.25, true),
         kSystemColour, kCentred, kArrow, kNoFocus},
        {"Label1", 1, kLabel, kInClient, 105, 630, 6630, 225,
         // TRANSLATORS: the subtitle under the heading.
         TrNoop("Freie Werkzeuge für eigene Datei-Archive"), Tahoma(9, true), kSystemColour,
         kCentred, kArrow, kNoFocus},
        {"Label1", 2, kLabel, kInClient, 105, 945, 6630, 225,
         TrNoop("Eigene Datei-Archive erstellen"), Tahoma(9, true, true), kTeal, kCentred, kArrow,
         kNoFocus},
        {"Label2", 0, kLabel, kInClient, 210, 1365, 6420, 225,
         // TRANSLATORS: the label above the folder field.
         TrNoop("Wählen Sie hier ein Verzeichnis aus:"), kWindowFont, kSystemColour, kLeft, kArrow,
         kNoFocus},
        {"txtOrdner", -1, ControlKind::TextBox, kInClient, 210, 1680, 6105, 285, nullptr,
         kWindowFont, kSystemColour, kLeft, kArrow, 0},
        {"cmdOrdner", -1, kButton, kInClient, 6405, 1650, 330, 330, nullptr, kWindowFont,
         kSystemColour, kCentred, kArrow, 1},
        {"Label2", 1, kLabel, kInClient, 210, 2145, 1170, 225,
         // TRANSLATORS: the label above the file mask field ("*.*").
         TrNoop("Datei-Maske:"), kWindowFont, kSystemColour, kLeft, kArrow, kNoFocus},
        {"cmbPattern", -1, ControlKind::ComboBox, kInClient, 210, 2415, 1170, 315, nullptr,
         kWindowFont, kSystemColour, kLeft, kArrow, 2},
        {"cmdMakeArchiv", -1, kButton, kInClient, 1680, 2415, 2220, 330,
         // TRANSLATORS: button that packs the folder into an archive file.
         TrNoop("Archivdatei erstellen"), kWindowFont, kSystemColour, kCentred, kArrow, 3},
        {"cmdExtractArchiv", -1, kButton, kInClient, 4095, 2415, 2220, 330,
         // TRANSLATORS: button that unpacks an archive file.
         TrNoop("Archiv entpacken"), kWindowFont, kSystemColour, kCentred, kArrow, 4},
        {"Frame1", -1, ControlKind::Frame, kInClient, 1680, 3045, 4635, 960,
         // TRANSLATORS: caption of the frame around the progress bar.
         TrNoop("Status"), kWindowFont, kSystemColour, kLeft, kArrow, kNoFocus},
        {"picProgress", -1, ControlKind::PictureBox, kInFrame, 210, 420, 4215, 330, nullptr,
         kWindowFont, kSystemColour, kLeft, kArrow, 5},
        {"Image3", -1, ControlKind::Image, kInClient, 210, 4410, 1320, 465, nullptr, kWindowFont,
         kSystemColour, kLeft, kHand, kNoFocus},
        {"lblCopyright", 0, kLabel, kInClient, 1680, 4410, 4005, 225,
         // TRANSLATORS: the copyright line at the foot of the window.
         TrNoop("© 2026 Ordnerpack-Projekt & Mitwirkende"), kWindowFont, kSystemColour, kLeft,
         kArrow, kNoFocus},
        // Reached with Tab and opened with Enter or Space, beyond a label's
        // usual part: the link is the keyboard's way to the web site.
        {"lblURL", -1, kLabel, kInClient, 1680, 4665, 1590, 225, nullptr, Tahoma(8.25, true, true),
         kNavy, kLeft, kHand, 6},
        {"lblCopyright", 1, kLabel, kInClient, 3360, 4665, 2325, 225,
         // TRANSLATORS: the tagline beside the web address.
         TrNoop("Freie Software"), kWindowFont, kSystemColour, kLeft, kArrow, kNoFocus},
    }},
};

template <typename Table>
auto& Find(Table& table, std::string_view name, int index) {
  for (auto& control : table.controls) {
    if (control.name == name && control.index == index) return control;
  }
  throw std::out_of_range("Form1 has no control " + std::string(name) +
                          (index >= 0 ? "(" + std::to_string(index) + ")" : std::string()));
}

}  // namespace

const Form1Table& BuiltInForm1Table() { return kBuiltIn; }

const ControlSpec& FindControl(const Form1Table& table, std::string_view name, int index) {
  return Find(table, name, index);
}

ControlSpec& FindControl(Form1Table& table, std::string_view name, int index) {
  return Find(table, name, index);
}

std::string DisplayName(const ControlSpec& control) {
  std::string shown = control.name;
  if (control.index >= 0) shown += "(" + std::to_string(control.index) + ")";
  return shown;
}

std::vector<const ControlSpec*> TabOrder(const Form1Table& table) {
  std::vector<const ControlSpec*> order;
  for (const auto& control : table.controls) {
    if (control.tab_index >= 0) order.push_back(&control);
  }
  std::stable_sort(order.begin(), order.end(), [](const ControlSpec* a, const ControlSpec* b) {
    return a->tab_index < b->tab_index;
  });
  return order;
}

const FontSpec& FontOf(const Form1Table& table, const ControlSpec& control) {
  return control.font ? *control.font : table.window.font;
}

}  // namespace ordnerpack
