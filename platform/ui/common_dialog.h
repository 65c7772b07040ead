// SPDX-License-Identifier: GPL-3.0-or-later
// The save and open dialogs as one component that keeps its settings and its
// last file name from one use to the next.
#pragma once

#include <QString>

class QWidget;

namespace ordnerpack {

class CommonDialog {
 public:
  explicit CommonDialog(QWidget* owner) : owner_(owner) {}

  // With CancelError set, ShowSave/ShowOpen report the user's Cancel by
  // returning false; without it a Cancel counts as done and leaves FileName.
  bool CancelError = false;
  // "description|mask", for example "Archiv (*.dat)|*.dat".
  QString Filter;
  // ".dat" or "dat": added to a name typed without an extension.
  QString DefaultExt;
  QString FileName;
  // Where the dialog starts while FileName is empty.
  QString InitDir;

  // True when the user chose a file (now in FileName).
  [[nodiscard]] bool ShowSave();
  [[nodiscard]] bool ShowOpen();

 private:
  bool Show(bool save);
  QWidget* owner_;
};

// "Archiv (*.dat)|*.dat" in the form the Qt dialogs take: "Archiv (*.dat)".
QString QtNameFilter(const QString& filter);

}  // namespace ordnerpack
