// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/picture_box.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

namespace ordnerpack {

// Drawing calls are stored as commands in pending_ and become pixels later. Append and Cls queue a
// check on the event loop, which asks for a repaint when pending_ differs from rendered_;
// paintEvent and Image go through Render, which rebuilds image_ if it is out of date. A resize or
// font change clears rendered_valid_ and so forces a rebuild.
PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::TabFocus);
}

void PictureBox::SetAutoRedraw(bool on) {
  if (auto_redraw_ == on) return;
  auto_redraw_ = on;
  update();
}

void PictureBox::Cls() {
  // Only the list is emptied; the pixels stay, so clearing and drawing the same picture again
  // before events run leaves nothing to repaint.
  pending_.clear();
  current_x_ = 0;
  current_y_ = 0;
  ScheduleRepaintCheck();
}

void PictureBox::Append(Command command) {
  pending_.push_back(std::move(command));
  ScheduleRepaintCheck();
}

void PictureBox::ScheduleRepaintCheck() {
  if (check_scheduled_) return;
  check_scheduled_ = true;
  // Runs when the window next processes its events, after the caller has
  // finished drawing: repaint only if the drawing differs from the screen.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Without this reset, later drawing would never queue another check.
        check_scheduled_ = false;
        if (!rendered_valid_ || pending_ != rendered_) update();
      },
      Qt::QueuedConnection);
}

void PictureBox::FillBox(float x1, float y1, float x2, float y2, QColor color) {
  // The corners may come in either order: x1 = 10 and x2 = 4 give left 4 and width 6, which Render
  // fills 7 wide.
  Append({Command::kBox, QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), color, {}});
}

float PictureBox::TextWidth(const QString& text) const {
  // Shaping text is the dearest primitive; a progress bar asks for the same
  // hundred strings over and over.
  auto known = text_widths_.constFind(text);
  if (known != text_widths_.constEnd()) return *known;
  const auto width = static_cast<float>(QFontMetricsF(font()).horizontalAdvance(text));
  // Emptied whole at 1001 texts, so changing texts cannot grow the cache without end.
  if (text_widths_.size() > 1000) text_widths_.clear();
  text_widths_.insert(text, width);
  return width;
}

float PictureBox::TextHeight() const {
  // A negative height means not measured yet; changeEvent sets it back to -1.
  if (text_height_ < 0) text_height_ = static_cast<float>(QFontMetricsF(font()).height());
  return text_height_;
}

void PictureBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    text_widths_.clear();
    text_height_ = -1;
    rendered_valid_ = false;
  }
  QFrame::changeEvent(event);
}

void PictureBox::Print(const QString& text) {
  const float width = TextWidth(text);
  Append({Command::kText, QRectF(current_x_, current_y_, width, TextHeight()), fore_color_, text});
  // Only x advances, so the next Print continues on the same line.
  current_x_ += width;
}

float PictureBox::ScaleWidth() const { return static_cast<float>(contentsRect().width()); }
float PictureBox::ScaleHeight() const { return static_cast<float>(contentsRect().height()); }

void PictureBox::Render() {
  const QSize size = contentsRect().size();
  const qreal ratio = devicePixelRatioF();
  // The size test also catches a changed pixel ratio: 200 x 20 at 1.5 needs a 300 x 30 image.
  if (rendered_valid_ && rendered_ == pending_ && image_.size() == size * ratio) return;
  image_ = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
  image_.setDevicePixelRatio(ratio);
  image_.fill(palette().color(QPalette::Button));
  QPainter painter(&image_);
  painter.setFont(font());
  for (const auto& c : pending_) {
    if (c.kind == Command::kBox) {
      // The box covers its corner points, as a filled outline does.
      painter.fillRect(QRectF(c.rect.topLeft(), c.rect.size() + QSizeF(1, 1)), c.color);
    } else {
      painter.setPen(c.color);
      // drawText takes the baseline, so the ascent is added to the top-left corner.
      painter.drawText(c.rect.topLeft() + QPointF(0, QFontMetricsF(font()).ascent()), c.text);
    }
  }
  // A copy, because paintEvent may empty pending_ right afterwards.
  rendered_ = pending_;
  rendered_valid_ = true;
}

QImage PictureBox::Image() {
  Render();
  return image_;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  Render();
  QPainter painter(this);
  painter.drawImage(contentsRect().topLeft(), image_);
  // Without AutoRedraw a drawing lasts only until the next repaint.
  if (!auto_redraw_) pending_.clear();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  rendered_valid_ = false;
}

}  // namespace ordnerpack
