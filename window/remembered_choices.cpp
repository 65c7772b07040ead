// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/remembered_choices.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>

#include "platform/files/at_path.h"
#include "platform/ui/language.h"

namespace ordnerpack {
namespace {

constexpr QLatin1StringView kAllFiles("*.*");

// Where the user's settings of Ordnerpack live, learnt without opening that
// file: a QSettings of an organisation that has no file reads nothing, and
// its file name shows the folder that every user's settings live in.
QString SettingsFilePath() {
  const QString probe =
      QSettings(QSettings::NativeFormat, QSettings::UserScope,
                QStringLiteral("Ordnerpack-ohne-Einstellungen"), QStringLiteral("ohne"))
          .fileName();
  const QString base = QFileInfo(QFileInfo(probe).absolutePath()).absolutePath();
  return base + QStringLiteral("/Ordnerpack/Ordnerpack.conf");
}

// Only a regular file or nothing at all: a link may lead to a device that a
// write would replace, and a FIFO would block the start. Not followed.
bool IsRegularOrAbsent(const QString& path) {
  return IsRegularFileOrNothing(QFile::encodeName(path).toStdString());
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

}  // namespace

RememberedChoices::RememberedChoices() : file_(SettingsFilePath()) {
  usable_ = IsRegularOrAbsent(file_);
  if (!usable_) {
    std::fputs(QTr(
                   // TRANSLATORS: %1 is the path of the settings file.
                   "ordnerpack: Die Einstellungsdatei »%1« ist keine gewöhnliche Datei; das "
                   "Fenster startet ohne gemerkte Einstellungen und schreibt nichts dorthin.\n")
                   .arg(QDir::toNativeSeparators(file_))
                   .toLocal8Bit()
                   .constData(),
               stderr);
  }
}

// Only the one file: no fallbacks to organisation-wide or system files.
std::unique_ptr<QSettings> RememberedChoices::Settings() const {
  if (!usable_ || !IsRegularOrAbsent(file_)) return nullptr;
  return std::make_unique<QSettings>(file_, QSettings::NativeFormat);
}

// Writing the settings file costs a flush to the disk, which can take long on
// a busy one; a value that is already there is not written again.
void RememberedChoices::WriteIfChanged(const QString& key, const QVariant& value) const {
  const auto settings = Settings();
  if (settings && settings->value(key) != value) settings->setValue(key, value);
}

QStringList RememberedChoices::Masks() const {
  QStringList masks;
  const auto settings = Settings();
  if (!settings) return masks;
  // Whatever the file holds, only non-empty texts and no repeats count.
  for (const QString& mask : settings->value(QStringLiteral("Masken")).toStringList()) {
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
  const auto settings = Settings();
  const QString folder = settings ? settings->value(KeyOf(place)).toString() : QString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void RememberedChoices::SetFolder(Place place, const QString& folder) {
  if (!folder.isEmpty()) WriteIfChanged(KeyOf(place), folder);
}

}  // namespace ordnerpack
