#pragma once
// JPEG fixtures made on the fly with Debian's cjpeg and ImageMagick, and helpers to judge results with djpeg.
#include <cstdint>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vx::testing {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);

// A colourful picture of the given size as a PPM file (ImageMagick).
std::string MakePpm(const TempDir& dir, int width, int height, const std::string& name = "src.ppm");

// cjpeg over a fresh picture of the given size; options such as "-sample 2x2", "-grayscale", "-progressive".
Bytes MakeJpeg(const TempDir& dir, int width, int height, const std::string& cjpegOptions);

// Inserts after SOI (and after a leading JFIF APP0) the extra segments our tests expect to survive
// transformations: an EXIF APP1 with orientation 6, an ICC APP2, an APP13 and a comment.
Bytes WithExtraSegments(const Bytes& jpeg);

// Every APPn and COM segment before the first SOS: marker byte followed by its payload.
std::vector<Bytes> ExtraSegments(const Bytes& jpeg);

// djpeg -pnm of the bytes (empty when djpeg fails).
Bytes DecodeWithDjpeg(const TempDir& dir, const Bytes& jpeg);

// Width and height from the SOF segment; {0, 0} when none.
std::pair<int, int> FrameSize(const Bytes& jpeg);

}  // namespace vx::testing
