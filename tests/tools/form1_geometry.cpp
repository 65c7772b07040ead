// SPDX-License-Identifier: GPL-3.0-or-later
// form1-geometry: prints where the Qt window puts each of Form1's controls,
// one tab-separated line per control: NAME LEFT TOP WIDTH HEIGHT, in pixels
// of the window's client area (picProgress too, though it sits in Frame1);
// first the same line for the client area itself, named Form1.
// Used to hold the Windows program's window to the same places.
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "window/form1.h"
#include "window/form1_table.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ordnerpack::Form1 form;
  form.show();
  QApplication::processEvents();
  std::printf("Form1\t0\t0\t%d\t%d\n", form.width(), form.height());
  for (const ordnerpack::ControlSpec& row : ordnerpack::BuiltInForm1Table().controls) {
    const QWidget* control = form.Control(row);
    const QPoint place = control->mapTo(&form, QPoint(0, 0));
    std::printf("%s\t%d\t%d\t%d\t%d\n", ordnerpack::DisplayName(row).c_str(), place.x(), place.y(),
                control->width(), control->height());
  }
  return 0;
}
