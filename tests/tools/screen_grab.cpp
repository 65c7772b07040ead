// SPDX-License-Identifier: GPL-3.0-or-later
// screen-grab FILE WINDOW_ID: saves what the X window with that id shows
// (decimal or 0x hexadecimal, as xwininfo prints it) as PNG. Used with Xvfb
// to take a picture of the real window.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: screen-grab DATEI FENSTER-ID\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long long window = std::strtoull(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0' || window == 0) {
    std::fprintf(stderr, "screen-grab: »%s« ist keine Fenster-ID.\n", argv[2]);
    return 2;
  }
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(static_cast<WId>(window));
  if (shot.isNull()) {
    std::fprintf(stderr, "screen-grab: Das Fenster %s lässt sich nicht aufnehmen.\n", argv[2]);
    return 1;
  }
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
