#pragma once
#include "shell/toolbar.h"

namespace pq {

// How the controls right of the toolbar buttons fit the window's width: the address box takes
// the room left up to the panes' right edge (never more than its designed width), and the
// Edit tab's "Earlier versions…" button shows its label only where the label fits, else its
// icon alone (its name stays in its tooltip and for assistive technologies).
struct ToolbarFit {
  int addressBoxWidth = 0;
  bool earlierVersionsAsIcon = false;
};

inline constexpr int kAddressBoxMinWidth = 180;
inline constexpr int kAddressBoxDesignedWidth = 440;
// The "Address" caption stands this far right of Go, the box this far right of the caption.
inline constexpr int kAddressCaptionGap = 12;
inline constexpr int kAddressCaptionWidth = 68;
// "Earlier versions…" stands this far right of Publish; with its icon alone it is this wide.
inline constexpr int kEarlierVersionsGap = 10;
inline constexpr int kEarlierIconButtonWidth = 36;

int AddressBoxX(const ToolbarRects& toolbar);
int EarlierVersionsX(const ToolbarRects& toolbar);

// paneRight: where the panes end (the controls may reach it, not pass it); addressBoxX and
// earlierX: where those controls begin; the widths are what the address box is designed to and
// what the button needs with its label and with its icon alone.
ToolbarFit FitToolbar(int paneRight, int addressBoxX, int addressBoxDesignedWidth, int earlierX,
                      int earlierLabelWidth);

}  // namespace pq
