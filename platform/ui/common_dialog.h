// SPDX-License-Identifier: GPL-3.0-or-later
// The save and open dialogs as one component that keeps its settings and its
// last file name from one use to the next.
#pragma once

#include <QString>
#include <stdexcept>

class QWidget;

namespace ordnerpack {

// Raised by ShowSave/ShowOpen when the user cancels and CancelError is set.
class DialogCancelled : public std::runtime_error {
 public:
  DialogCancelled() : std::runtime_error("Abgebrochen") {}
};

class CommonDialog {
 public:
  explicit CommonDialog(QWidget* owner) : owner_(owner) {}

  bool CancelError = false;
  // "description|mask", for example "Archiv (*.dat)|*.dat".
  QString Filter;
  // ".dat" or "dat": added to a name typed without an extension.
  QString DefaultExt;
  QString FileName;

  void ShowSave();
  void ShowOpen();

 private:
  void Show(bool save);
  QWidget* owner_;
};

// "Archiv (*.dat)|*.dat" in the form the Qt dialogs take: "Archiv (*.dat)".
QString QtNameFilter(const QString& filter);

}  // namespace ordnerpack
