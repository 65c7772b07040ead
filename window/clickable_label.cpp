// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/clickable_label.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace ordnerpack {

// Turns mouse and key input into Press(), and paints the focus frame. The position is tested on
// release, so dragging off the label before letting go cancels the click.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Press();
  }
  QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // A held key sends repeated presses; skipping them gives one click per keystroke.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      !event->isAutoRepeat()) {
    Press();
    return;
  }
  QLabel::keyPressEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  // The label paints first so that the frame lies on top.
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // Shows where the keyboard is; a label draws no focus of its own.
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = contentsRect();
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace ordnerpack
