// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

namespace ordnerpack {

// The choices the window keeps from one start to the next, in the user's
// settings (organisation and application "Ordnerpack", in the user's config
// folder). A missing or unreadable settings file only means that nothing is
// known yet; it is never an error. Anything but a regular file at its path
// (a link, a FIFO, a device) is neither read nor written, and said once on
// stderr.
class RememberedChoices {
 public:
  RememberedChoices();

  // Where a dialog last was.
  enum class Place { kArchive, kSource, kDestination };

  static constexpr int kMaxMasks = 10;

  // The masks typed for successful packs, most recent first; "*.*", which is
  // always offered, is not among them.
  QStringList Masks() const;
  void AddMask(const QString& mask);

  // The folder last used at `place`, or "" when none is known or it is gone.
  QString Folder(Place place) const;
  void SetFolder(Place place, const QString& folder);

 private:
  // The settings file, or none when it must not be touched.
  std::unique_ptr<QSettings> Settings() const;
  void WriteIfChanged(const QString& key, const QVariant& value) const;

  QString file_;
  bool usable_ = false;
};

}  // namespace ordnerpack
