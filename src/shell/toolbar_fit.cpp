/*
 * Finds where the address box and the "Earlier versions…" button begin, using the toolbar's button
 * rectangles, then fits them to the panes' right edge.
 */
#include "shell/toolbar_fit.h"

#include <algorithm>

namespace pq {

int AddressBoxX(const ToolbarRects& toolbar) {
  return toolbar[Index(ToolbarButton::Go)].Right() + kAddressCaptionGap + kAddressCaptionWidth;
}

int EarlierVersionsX(const ToolbarRects& toolbar) {
  return toolbar[Index(ToolbarButton::Publish)].Right() + kEarlierVersionsGap;
}

ToolbarFit FitToolbar(int paneRight, int addressBoxX, int addressBoxDesignedWidth, int earlierX,
                      int earlierLabelWidth) {
  ToolbarFit fit;
  // With paneRight 800 and addressBoxX 600, the width is 200. With addressBoxX 700 it would be
  // 100, but it is raised to the minimum of 180, which runs past paneRight.
  fit.addressBoxWidth =
      std::clamp(paneRight - addressBoxX, kAddressBoxMinWidth, addressBoxDesignedWidth);
  fit.earlierVersionsAsIcon = earlierX + earlierLabelWidth > paneRight;
  return fit;
}

}  // namespace pq
