// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_box.h"

#include <QAccessible>
#include <algorithm>

#include "window/progress_bar.h"

namespace ordnerpack {

void ProgressBox::ShowPosition(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
  DrawProgress(*this, value, minimum, maximum, true);
  // The position the bar shows, clamped the way DrawProgress clamps it.
  value_ = std::min(std::max(value, minimum), maximum);
  minimum_ = minimum;
  maximum_ = maximum;
  AnnounceValue();
}

void ProgressBox::Clear() {
  Cls();
  value_ = 0;
  minimum_ = 0;
  maximum_ = 0;
  AnnounceValue();
}

void ProgressBox::AnnounceValue() {
  if (!QAccessible::isActive()) return;
  QAccessibleValueChangeEvent event(this, value_);
  QAccessible::updateAccessibility(&event);
}

}  // namespace ordnerpack
