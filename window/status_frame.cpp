// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/status_frame.h"

#include <QPainter>

namespace ordnerpack {
namespace {

constexpr int kCaptionLeft = 7;  // where the caption's gap in the top line begins
constexpr int kCaptionGap = 2;   // free space on each side of the caption

}  // namespace

int StatusFrame::TopLine() const { return fontMetrics().height() / 2; }

void StatusFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const int top = TopLine();
  // An etched line: shadow, then light one pixel below and to the right.
  const QRect frame(0, top, width() - 1, height() - 1 - top);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.adjusted(1, 1, 0, 0));
  if (title().isEmpty()) return;
  const int text_width = fontMetrics().horizontalAdvance(title());
  const QRect caption(kCaptionLeft, 0, text_width + 2 * kCaptionGap, fontMetrics().height());
  painter.fillRect(caption, palette().color(QPalette::Window));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

}  // namespace ordnerpack
