#pragma once
// The frame-layer renderer: every layer of a design puts a border (solid, texture or gradient) around the
// picture, shapes its visible area, may cast a feathered shadow and may frame it again with an accent
// layer; captions and watermarks follow. Working bitmaps live for one call.
#include <functional>
#include <memory>
#include <vector>

#include "imaging/frame_design.h"

namespace vx {

class TImageItem;
class TOptions;

// Sender, percent 0..100.
using TFrameProgressEvent = std::function<void(TObject* sender, int percent)>;

// Target becomes Source framed by the design's layers, then its captions and watermarks drawn as they
// stand. An empty Source gives a copy of itself.
void ApplyFrameDesign(const TFrameDesign& design, const TDibGraphic& source, TBitmap& target,
                      const TFrameProgressEvent& onProgress = nullptr);
// With an image item the captions are drawn by the effect processor for a copy of the item, their
// %-macros expanded with the options, and so are the watermarks; without one, as above.
void ApplyFrameDesign(const TFrameDesign& design, const TDibGraphic& source, TBitmap& target, TImageItem* item,
                      TOptions* options, const TFrameProgressEvent& onProgress = nullptr);
void RenderFrameLayers(const TFramers& framers, const TDibGraphic& source, TBitmap& target, TFramingStyle style,
                       TFramingMethod method, const TFrameProgressEvent& onProgress = nullptr);
void RenderWithAccent(const TFramer& layer, const TDibGraphic& source, TBitmap& target, bool grow,
                      TFramingMethod method, TColor autoColor);
void RenderFrameLayer(const TBaseFramer& layer, const TDibGraphic& source, TBitmap& target, bool grow,
                      TFramingMethod method, TColor autoColor, const TBaseFramer* accent);

// Helpers of the renderer.
// The picture in the stream, by the class registered for "test" + Ext (".gif" always the GIF class);
// nothing for an empty stream. An unregistered extension raises EInvalidGraphic.
std::unique_ptr<TDibGraphic> LoadPictureFromStream(const TMemoryStream& stream, const std::string& ext);
// 1 where each channel lies within Tolerance percent of the key's, 0 elsewhere; indexed [x][y].
std::vector<std::vector<uint8_t>> BuildColorKeyMask(TDibGraphic& bitmap, TColor keyColor, int tolerance);
void CopyMaskedPixels(TDibGraphic& dest, const TDibGraphic& source, std::vector<std::vector<uint8_t>>& mask);
void CenterSquareRect(TRect& rect);
void TileGraphic(TCanvas& canvas, const TGraphic& graphic);
// The clip becomes the whole bitmap minus the current clip.
void ExcludeShapeClip(TCanvas& canvas);

}  // namespace vx
