/*
 * Flips isolated pixels of a black-and-white picture in a copy of the source, then swaps the copy
 * into dest. Border pixels, and pictures under 3 pixels a side, stay as they are.
 */
#include "imaging/despeckle_transform.h"

namespace vx {

void TDespeckleTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    // Reset first, so a picture that is merely copied reports 0.
    ChangedCount = 0;
    BeginProgress();
    TDibGraphic result;
    result.Assign(source);
    const int w = source.Width(), h = source.Height();
    if (source.ImageFormat() == ifBlackWhite && w >= 3 && h >= 3) {
        // Neighbours are read from the unchanged source, so earlier flips do not spread.
        auto at = [&](int x, int y) { return source.PixelIndex(x, y); };
        for (int y = 1; y <= h - 2; ++y) {
            for (int x = 1; x <= w - 2; ++x) {
                const int v = at(x, y);
                // Indices are 0 or 1, so each sum counts the neighbours that are 1.
                int o = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
                int d = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
                // Both count the neighbours equal to v.
                if (v == 0) o = 4 - o, d = 4 - d;
                // At level 2, a 0 pixel with two side neighbours set has o = 4 - 2 = 2 and flips.
                const bool flip = Level == 0 ? o + d == 0 : Level == 2 ? o < 3 : o == 0;
                if (flip) {
                    result.SetPixelIndex(x, y, 1 - v);
                    ++ChangedCount;
                }
            }
            Progress(y, 1, h - 2);
        }
    }
    dest.SwapImage(result);
    ReportPercent(100);
}

}  // namespace vx
