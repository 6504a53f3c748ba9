#pragma once
// The two area-selection cursors, drawn here and installed at start-up as screen cursors 50
// ("SELECT_AREA") and 51 ("STRAIGHTEN_AREA"). The UI makes QCursors of the images.
#include "framework/public_unit.h"

namespace vx {

constexpr int crSelectArea = 50;
constexpr int crStraightenArea = 51;

// Installs both cursors under the start-up lock; repeated calls change nothing.
void InitPaintHandler();
// The image of an installed area cursor, or null.
const TCursorImage* AreaCursor(int number);

}  // namespace vx
