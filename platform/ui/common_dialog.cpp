// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/common_dialog.h"

#include <QStringList>

#include "platform/ui/user_dialogs.h"

namespace ordnerpack {

// Turns the component's settings into a request for the current dialogs and stores the chosen name
// in FileName, which the next call of either kind offers as its initial file. The filter is read
// in pairs of description and masks; a last part without a partner is dropped.
QString QtNameFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString masks = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // "Text|*.txt;*.md" becomes "Text (*.txt *.md)"; a description with a parenthesis is taken to
    // list its masks already.
    filters << (description.contains(QLatin1Char('(')) ? description
                                                       : description + " (" + masks + ")");
  }
  // A filter without "|" forms no pair and goes through whole.
  if (filters.isEmpty() && !filter.isEmpty()) filters << filter;
  return filters.join(QStringLiteral(";;"));
}

bool CommonDialog::ShowSave() { return Show(true); }
bool CommonDialog::ShowOpen() { return Show(false); }

bool CommonDialog::Show(bool save) {
  FileDialogRequest request;
  request.name_filter = QtNameFilter(Filter);
  request.default_suffix = DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1) : DefaultExt;
  request.initial_file = FileName;
  request.initial_folder = InitDir;
  auto& dialogs = CurrentDialogs();
  const auto chosen =
      save ? dialogs.SaveFileName(owner_, request) : dialogs.OpenFileName(owner_, request);
  if (!chosen) return !CancelError;
  FileName = *chosen;
  return true;
}

}  // namespace ordnerpack
