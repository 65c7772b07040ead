// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/remembered_choices.h"

#include <QDir>
#include <QSettings>

namespace ordnerpack {
namespace {

constexpr QLatin1StringView kAllFiles("*.*");

QSettings Settings() {
  return QSettings(QStringLiteral("Ordnerpack"), QStringLiteral("Ordnerpack"));
}

QString KeyOf(RememberedChoices::Place place) {
  switch (place) {
    case RememberedChoices::Place::kArchive:
      return QStringLiteral("Ordner/Archiv");
    case RememberedChoices::Place::kSource:
      return QStringLiteral("Ordner/Quelle");
    case RememberedChoices::Place::kDestination:
      return QStringLiteral("Ordner/Ziel");
  }
  return QString();
}

// Writing the settings file costs a flush to the disk, which can take long on
// a busy one; a value that is already there is not written again.
void WriteIfChanged(const QString& key, const QVariant& value) {
  QSettings settings = Settings();
  if (settings.value(key) != value) settings.setValue(key, value);
}

}  // namespace

QStringList RememberedChoices::Masks() const {
  QStringList masks;
  // Whatever the file holds, only non-empty texts and no repeats count.
  for (const QString& mask : Settings().value(QStringLiteral("Masken")).toStringList()) {
    if (!mask.isEmpty() && mask != kAllFiles && !masks.contains(mask)) masks << mask;
    if (masks.size() == kMaxMasks) break;
  }
  return masks;
}

void RememberedChoices::AddMask(const QString& mask) {
  if (mask.isEmpty() || mask == kAllFiles) return;
  QStringList masks = Masks();
  masks.removeAll(mask);
  masks.prepend(mask);
  while (masks.size() > kMaxMasks) masks.removeLast();
  WriteIfChanged(QStringLiteral("Masken"), masks);
}

QString RememberedChoices::Folder(Place place) const {
  const QString folder = Settings().value(KeyOf(place)).toString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void RememberedChoices::SetFolder(Place place, const QString& folder) {
  if (!folder.isEmpty()) WriteIfChanged(KeyOf(place), folder);
}

}  // namespace ordnerpack
