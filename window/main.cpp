// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "platform/ui/user_dialogs.h"
#include "window/form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(ordnerpack::ApplicationTitle());
  QApplication::setDesktopFileName(QStringLiteral("ordnerpack"));
  ordnerpack::InstallGermanTranslation();

  ordnerpack::Form1 form;
  form.show();
  return QApplication::exec();
}
