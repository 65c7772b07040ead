// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace ordnerpack {
namespace {

QPointer<QTranslator> g_installed;

// The user's locale for numbers and dates; C and POSIX stand for the
// program's own German.
QLocale UserLocale() {
  const QLocale system = QLocale::system();
  if (system.language() == QLocale::C) return QLocale(QLocale::German, QLocale::Germany);
  return system;
}

}  // namespace

bool InstallQtTranslation() {
  QLocale::setDefault(UserLocale());
  if (g_installed != nullptr) {
    QCoreApplication::removeTranslator(g_installed);
    delete g_installed;
  }
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QLocale language(QString::fromStdString(ChosenLanguage()));
  if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  g_installed = translator;
  return QCoreApplication::installTranslator(translator);
}

}  // namespace ordnerpack
