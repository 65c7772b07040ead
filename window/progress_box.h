// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/ui/picture_box.h"

namespace ordnerpack {

// The picture box that shows a run's progress. Besides the drawing it keeps
// the position it shows, so that a screen reader can announce it as a
// progress bar (minimum, maximum, current value).
class ProgressBox : public PictureBox {
  Q_OBJECT
 public:
  using PictureBox::PictureBox;

  // Paints position `value` of `minimum`..`maximum` with its percentage.
  void ShowPosition(std::int32_t value, std::int32_t minimum, std::int32_t maximum);
  // No drawing and position 0, as at the start of a run.
  void Clear();

  std::int32_t Value() const { return value_; }
  std::int32_t Minimum() const { return minimum_; }
  std::int32_t Maximum() const { return maximum_; }

 private:
  void AnnounceValue();

  std::int32_t value_ = 0;
  std::int32_t minimum_ = 0;
  std::int32_t maximum_ = 0;
};

}  // namespace ordnerpack
