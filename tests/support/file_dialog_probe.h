// SPDX-License-Identifier: GPL-3.0-or-later
// A look at Qt's own file dialog while it is open: the test code runs once
// the dialog is shown, and the dialog is closed after it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

namespace ordnerpack::testing {

// Runs `inspect` on the file dialog the caller opens next, then rejects it,
// also when an assertion in `inspect` returned early.
inline void InspectNextFileDialog(std::function<void(QFileDialog&)> inspect) {
  QTimer::singleShot(0, [inspect = std::move(inspect)] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    inspect(*dialog);
    dialog->reject();
  });
}

// The captions of the dialog's buttons, without their mnemonic marks.
inline QStringList ButtonTexts(const QFileDialog& dialog) {
  QStringList buttons;
  for (auto* button : dialog.findChildren<QPushButton*>()) {
    buttons << button->text().remove(QLatin1Char('&'));
  }
  return buttons;
}

}  // namespace ordnerpack::testing
