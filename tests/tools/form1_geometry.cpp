// SPDX-License-Identifier: GPL-3.0-or-later
// form1-geometry: prints where the Qt window puts each of Form1's controls,
// one tab-separated line per control: NAME LEFT TOP WIDTH HEIGHT, in pixels
// of the window's client area (picProgress too, though it sits in Frame1);
// first the same line for the client area itself, named Form1.
// Used to hold the Windows program's window to the same places.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "window/clickable_label.h"
#include "window/form1.h"
#include "window/progress_box.h"
#include "window/status_frame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ordnerpack::Form1 form;
  form.show();
  QApplication::processEvents();
  const std::pair<const char*, QWidget*> controls[] = {
      {"Label1(0)", form.Label1[0]},
      {"Label1(1)", form.Label1[1]},
      {"Label1(2)", form.Label1[2]},
      {"Label2(0)", form.Label2[0]},
      {"txtOrdner", form.txtOrdner},
      {"cmdOrdner", form.cmdOrdner},
      {"Label2(1)", form.Label2[1]},
      {"cmbPattern", form.cmbPattern},
      {"cmdMakeArchiv", form.cmdMakeArchiv},
      {"cmdExtractArchiv", form.cmdExtractArchiv},
      {"Frame1", form.Frame1},
      {"picProgress", form.picProgress},
      {"Image3", form.Image3},
      {"lblCopyright(0)", form.lblCopyright[0]},
      {"lblURL", form.lblURL},
      {"lblCopyright(1)", form.lblCopyright[1]},
  };
  std::printf("Form1\t0\t0\t%d\t%d\n", form.width(), form.height());
  for (const auto& [name, control] : controls) {
    const QPoint place = control->mapTo(&form, QPoint(0, 0));
    std::printf("%s\t%d\t%d\t%d\t%d\n", name, place.x(), place.y(), control->width(),
                control->height());
  }
  return 0;
}
