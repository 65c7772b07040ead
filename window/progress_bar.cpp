// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress_bar.h"

#include <cmath>

#include "archive/progress.h"
#include "window/progress_steps.h"

namespace ordnerpack {

// Clamps the value first, so percentage, bar and text agree, then clears the surface and paints
// the bar before the text, which the fill would otherwise cover.
void DrawProgress(PictureSurface& picBar, std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                  bool bShowPercent) {
  nValue = ClampedPosition(nValue, nMin, nMax);
  const auto nPercent = static_cast<std::int16_t>(ProgressPercent(nValue, nMax));

  if (!picBar.AutoRedraw()) picBar.SetAutoRedraw(true);
  picBar.Cls();
  // Comes after the clear, so an earlier bar is gone; at zero not even "0 %" appears.
  if (nValue <= 0) return;

  const std::int32_t nWidth = BarWidth(picBar.ScaleWidth(), nPercent);
  picBar.FillBox(0, 0, static_cast<float>(nWidth), picBar.ScaleHeight(), kBarColor);
  if (!bShowPercent) return;

  const QString sText = QString::number(nPercent) + QStringLiteral(" %");
  // Equal margins: width 281 and text 31 give 125.
  const float x = (picBar.ScaleWidth() - picBar.TextWidth(sText)) / 2;
  const float y = (picBar.ScaleHeight() - picBar.TextHeight()) / 2;
  picBar.SetCurrentX(x);
  picBar.SetCurrentY(y);
  // One colour serves the whole text, chosen from the bar's right edge and the text's left edge.
  picBar.SetForeColor(TextOverBar(static_cast<float>(nWidth), x) ? kTextOverBar : kTextBesideBar);
  picBar.Print(sText);
}

}  // namespace ordnerpack
