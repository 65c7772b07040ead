// SPDX-License-Identifier: GPL-3.0-or-later
// A picture box in the manner of the classic toolkits: a sunken box in the
// button-face colour with a handful of drawing primitives in logical pixels.
// With AutoRedraw on, drawings go to a backing image that survives repaints.
#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace ordnerpack {

// The primitives a progress painter needs; the widget below implements them,
// and tests can record them.
class PictureSurface {
 public:
  virtual ~PictureSurface() = default;
  virtual bool AutoRedraw() const = 0;
  virtual void SetAutoRedraw(bool on) = 0;
  // Clears to the background colour and resets the drawing position to (0, 0).
  virtual void Cls() = 0;
  // A filled box from (x1, y1) to (x2, y2), outline and fill in `color`.
  virtual void FillBox(float x1, float y1, float x2, float y2, QColor color) = 0;
  virtual float TextWidth(const QString& text) const = 0;
  // The height of a line of text in the box's font.
  virtual float TextHeight() const = 0;
  virtual void SetCurrentX(float x) = 0;
  virtual void SetCurrentY(float y) = 0;
  virtual void SetForeColor(QColor color) = 0;
  // Prints `text` with its top-left corner at the drawing position.
  virtual void Print(const QString& text) = 0;
  virtual float ScaleWidth() const = 0;
  virtual float ScaleHeight() const = 0;
};

class PictureBox : public QFrame, public PictureSurface {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  bool AutoRedraw() const override { return auto_redraw_; }
  void SetAutoRedraw(bool on) override;
  void Cls() override;
  void FillBox(float x1, float y1, float x2, float y2, QColor color) override;
  float TextWidth(const QString& text) const override;
  float TextHeight() const override;
  void SetCurrentX(float x) override { current_x_ = x; }
  void SetCurrentY(float y) override { current_y_ = y; }
  void SetForeColor(QColor color) override { fore_color_ = color; }
  void Print(const QString& text) override;
  float ScaleWidth() const override;
  float ScaleHeight() const override;

  // The drawing as it stands, in logical pixels of the inner area.
  QImage Image();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Drawing commands since the last Cls. They are rendered only when the box
  // is painted or its image is asked for, and only when they differ from what
  // is already rendered, so a caller that repaints the same bar many times a
  // second costs next to nothing.
  struct Command {
    enum Kind { kBox, kText } kind;
    QRectF rect;
    QColor color;
    QString text;
    bool operator==(const Command& o) const {
      return kind == o.kind && rect == o.rect && color == o.color && text == o.text;
    }
  };
  void Append(Command command);
  void ScheduleRepaintCheck();
  void Render();

  bool auto_redraw_ = false;
  float current_x_ = 0;
  float current_y_ = 0;
  QColor fore_color_ = Qt::black;
  std::vector<Command> pending_;
  std::vector<Command> rendered_;
  bool rendered_valid_ = false;
  bool check_scheduled_ = false;
  QImage image_;
  mutable QHash<QString, float> text_widths_;
  mutable float text_height_ = -1;
};

}  // namespace ordnerpack
