#pragma once
// The bridge to giflib: counting frames, decoding the one frame the picture shows, and writing a single-frame
// GIF with the picture's own palette or a quantised one.
#include <cstdint>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

constexpr int kGifMaxFrames = 100000;

bool SniffGif(const uint8_t* data, size_t size);

struct GifInfo {
    int frames = 0;
    bool firstFrameTransparent = false;  // the first frame names a transparent entry
    RgbColor firstFrameTransparentColor;
};
// Walks the file without decoding pixels.
GifInfo ReadGifInfo(const uint8_t* data, size_t size);
inline int GifFrameCount(const uint8_t* data, size_t size) { return ReadGifInfo(data, size).frames; }

// The frame shown for a file of `count` frames: the first of a single-frame file; otherwise count / 2 rounded
// to the nearest integer, halves to the even neighbour, and at least 1 (3 frames: 2; 2: 1; 5: 2).
int ChooseGifFrame(int count);

// The chosen frame at its offsets on a picture of the screen size. A frame that covers the screen keeps its
// palette; otherwise the picture is true colour on white. A single frame keeps its transparency: its
// transparent pixels (and the uncovered area) carry the transparent colour, which the raster names.
// info, when given, receives what ReadGifInfo tells.
Raster DecodeGif(const uint8_t* data, size_t size, GifInfo* info = nullptr);

std::vector<uint8_t> EncodeGif(const Raster& image);

}  // namespace vx::codecs
