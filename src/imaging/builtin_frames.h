#pragma once
// The main window's two built-in frame designs, shared by the window, its tests and the benchmarks.
#include "imaging/frame_design.h"

namespace vx {

// Model 1: one automatic-colour border of 0.2 % with a 2 % south-east shadow. Model 2: an automatic
// border of 1 %, a white one of 0.2 %, then a centred automatic shadow and a grey one, 2 % each.
// Both fit the framed picture back to its size (frFit). The design's layers are replaced.
void BuildBuiltInFrameDesign(TFrameDesign& design, int model);

}  // namespace vx
