// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_bar.h"

#include <cmath>

#include "archive/progress.h"

namespace ordnerpack {

void DrawProgress(PictureSurface& picBar, std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                  bool bShowPercent) {
  // Clamp in this order: when nMax < nMin the second test wins.
  if (nValue < nMin) nValue = nMin;
  if (nValue > nMax) nValue = nMax;
  const auto nPercent = static_cast<std::int16_t>(ProgressPercent(nValue, nMax));

  if (!picBar.AutoRedraw()) picBar.SetAutoRedraw(true);
  picBar.Cls();
  if (nValue <= 0) return;

  // nearbyint in the default rounding mode: halves go to the even neighbour,
  // so 16.5 units give 16 and 17.5 give 18.
  const auto nWidth = static_cast<std::int32_t>(
      std::nearbyint(static_cast<double>(picBar.ScaleWidth()) / 100.0 * nPercent));
  picBar.FillBox(0, 0, static_cast<float>(nWidth), picBar.ScaleHeight(), kBarColor);
  if (!bShowPercent) return;

  const QString sText = QString::number(nPercent) + QStringLiteral(" %");
  const float x = (picBar.ScaleWidth() - picBar.TextWidth(sText)) / 2;
  const float y = (picBar.ScaleHeight() - picBar.TextHeight()) / 2;
  picBar.SetCurrentX(x);
  picBar.SetCurrentY(y);
  // The whole text turns white once the bar reaches its left edge.
  picBar.SetForeColor(static_cast<float>(nWidth) >= x ? kTextOverBar : kTextBesideBar);
  picBar.Print(sText);
}

}  // namespace ordnerpack
