// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/ui/picture_box.h"

namespace ordnerpack {

// Paints a horizontal bar for nValue between nMin and nMax into picBar, with
// the percentage centred on it when bShowPercent is set. Repaints from scratch.
void DrawProgress(PictureSurface& picBar, std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                  bool bShowPercent);

// The bar's colours: fill and outline, text over the bar, text beside it.
inline const QColor kBarColor(0, 0, 0xC0);
inline const QColor kTextOverBar(0xFF, 0xFF, 0xFF);
inline const QColor kTextBesideBar(0, 0, 0);

}  // namespace ordnerpack
