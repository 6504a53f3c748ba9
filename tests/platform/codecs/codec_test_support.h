#pragma once
// Fixtures for the codec tests: patterned rasters, pixel comparison, and the outside judges (ImageMagick,
// netpbm, libtiff's tools) that make input files and decode files the way they see them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/detail/raster.h"
#include "testing/temp_dir.h"

namespace vx::codecs::testing {

// A picture of the given depth with a pattern that differs in every row and column; palettes are colourful
// unless grey is asked for.
Raster PatternRaster(int width, int height, int bpp, bool grey = false);

// Colours in reading order, r g b per pixel.
std::vector<uint8_t> RgbOf(const Raster& image);

// The pixels ImageMagick decodes from a file (frame or page index in brackets), as r g b bytes;
// empty when convert fails.
std::vector<uint8_t> JudgeRgb(const std::string& path, int width, int height, const std::string& frame = "0");

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// Writes a raster as a binary PPM for the tools to start from.
void WritePpm(const std::string& path, const Raster& image);

// Runs a shell command; fails the test when it exits non-zero.
std::string Run(const std::string& command);

// Feeds every prefix of the bytes (in steps) to decode; each must succeed or raise ECodecError.
template <typename Decode>
void ExpectTruncationsRefusedCleanly(const std::vector<uint8_t>& bytes, Decode decode, size_t step = 1) {
    for (size_t n = 0; n < bytes.size(); n += step) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            decode(part.data(), part.size());
        } catch (const ECodecError&) {
        }
    }
}

}  // namespace vx::codecs::testing
