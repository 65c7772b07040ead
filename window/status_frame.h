// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

namespace ordnerpack {

// A frame whose caption sits in its top line, as in the classic dialogs,
// instead of above it: the framed area keeps nearly the frame's full height.
class StatusFrame : public QGroupBox {
  Q_OBJECT
 public:
  using QGroupBox::QGroupBox;

  // The row of the frame's top line, through the middle of the caption.
  int TopLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ordnerpack
