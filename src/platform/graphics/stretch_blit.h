#pragma once
// The stand-in for StretchDIBits: copies a source rectangle into a destination rectangle of any size.
//
// COLORONCOLOR is nearest neighbour: destination pixel i of a span of dw pixels takes source pixel
// floor((2i + 1) * sw / (2 * dw)) of a span of sw pixels, the source pixel under its centre.
// HALFTONE is an exact area-coverage average: destination pixel i covers the source interval
// [i * sw / dw, (i + 1) * sw / dw); every source pixel counts with the area it shares with that interval
// (in both directions), and each channel is the weighted sum divided by the total area, rounded half up.
// So an integer enlargement replicates pixels and an integer reduction box-averages them.
//
// Destination pixels outside the destination picture are skipped; source pixels outside the source read as
// black. Palette destinations take the nearest palette entry, except a COLORONCOLOR copy between pictures
// of the same palette format and palette, which copies the indices.
#include "platform/graphics/dib_graphic.h"

namespace vx {

enum class TStretchMode { COLORONCOLOR, HALFTONE };

void StretchBlit(TDibGraphic& dest, const TRect& destRect, const TDibGraphic& source, const TRect& sourceRect,
                 TStretchMode mode);

}  // namespace vx
