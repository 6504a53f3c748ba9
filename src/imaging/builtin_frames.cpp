/*
 * Fills a frame design with one of two fixed stacks of layers, clearing the old ones first. Border
 * appends a layer and returns it, so that Shadow can then be applied to it.
 */
#include "imaging/builtin_frames.h"

namespace vx {

namespace {
TFramer* Border(TFrameDesign& design, TColor color, double size) {
    TFramer* layer = AddFrameLayer(design);
    layer->SetFrameColor(color);
    layer->SetFrameSize(size);
    layer->SetFrameUnit(fuPercent);
    return layer;
}

void Shadow(TFramer& layer, TColor color, int size) {
    layer.SetDropShadow(true);
    layer.SetShadowColor(color);
    layer.SetShadowSize(size);
    layer.SetShadowUnit(fuPercent);
}
}  // namespace

void BuildBuiltInFrameDesign(TFrameDesign& design, int model) {
    design.Framers()->Clear();
    design.SetFramingStyle(frFit);
    if (model == 1) {
        Shadow(*Border(design, clAutoColor, 0.2), 0x808080, 2);
        return;
    }
    // Every model number other than 1 ends up here.
    Border(design, clAutoColor, 1.0);
    Border(design, 0xFFFFFF, 0.2);
    TFramer* glow = AddFrameLayer(design);
    // A frame size of 0 leaves this layer no border of its own; it is added for its shadow.
    glow->SetFrameSize(0.0);
    Shadow(*glow, clAutoColor, 2);
    glow->SetShadowBackColor(clAutoColor);
    glow->SetShadowDirection(wdCenter);
    TFramer* drop = AddFrameLayer(design);
    drop->SetFrameSize(0.0);
    Shadow(*drop, 0x808080, 2);
}

}  // namespace vx
