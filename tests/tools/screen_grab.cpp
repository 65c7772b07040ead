// SPDX-License-Identifier: GPL-3.0-or-later
// screen-grab FILE [X Y W H]: saves what the X screen shows (or a part of it)
// as PNG. Used with Xvfb to take a picture of the real window.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "Aufruf: screen-grab DATEI [X Y BREITE HÖHE]\n");
    return 2;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap shot = argc == 6 ? screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]),
                                                std::atoi(argv[4]), std::atoi(argv[5]))
                           : screen->grabWindow(0);
  return shot.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
