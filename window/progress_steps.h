// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the progress bar, shared by every window's painter:
// which position is shown, how wide the bar is, and which colour the
// percentage takes. Plain C++, no toolkit.
#pragma once

#include <cmath>
#include <cstdint>

namespace ordnerpack {

// nValue kept within nMin..nMax, tested in this order: when nMax < nMin the
// second test wins.
constexpr std::int32_t ClampedPosition(std::int32_t nValue, std::int32_t nMin, std::int32_t nMax) {
  if (nValue < nMin) nValue = nMin;
  if (nValue > nMax) nValue = nMax;
  return nValue;
}

// The bar's width in the box's units for `percent` of `inner_width`. nearbyint
// in the default rounding mode: halves go to the even neighbour, so 16.5
// units give 16 and 17.5 give 18.
inline std::int32_t BarWidth(double inner_width, int percent) {
  return static_cast<std::int32_t>(std::nearbyint(inner_width / 100.0 * percent));
}

// The whole percentage text is drawn in the colour over the bar once the bar
// reaches its left edge.
constexpr bool TextOverBar(float bar_width, float text_left) { return bar_width >= text_left; }

// The bar's colours as the system's colour numbers (0xBBGGRR): fill and
// outline, text over the bar, text beside it.
inline constexpr unsigned long kBarColourNumber = 0xC00000;
inline constexpr unsigned long kTextOverBarNumber = 0xFFFFFF;
inline constexpr unsigned long kTextBesideBarNumber = 0x000000;

}  // namespace ordnerpack
