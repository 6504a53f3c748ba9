#pragma once
// The target-size JPEG save: the highest quality from 100 down to 20 whose file fits a byte budget, with
// the answer of a plain linear scan. JPEG size is not monotone in quality, so qualities are still tried
// in descending order; only the encoding is done ahead, several qualities at once on parallel_for.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/dib_graphic.h"

namespace vx {

class TTif;

inline constexpr int kSearchTopQuality = 100;
inline constexpr int kSearchLowestQuality = 20;

// The encoding TJpegGraphic writes with its defaults at that quality (grey pictures as one component).
std::vector<uint8_t> EncodeJpegAtQuality(const TDibGraphic& picture, int quality);

// Builds the whole file of a candidate from its bare encoding (the metadata carried into it). Called on
// the caller's thread, in quality order, only for encodings that pass the budget test.
using TCandidateBuilder = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& encoded)>;
// Called on the caller's thread for each quality tried, in descending order, after its test.
using TQualityStep = std::function<void(int quality)>;

struct TSizeSearchResult {
    int Quality = 0;  // 0: no quality fits
    int Tried = 0;    // qualities reported to the step callback
    std::vector<uint8_t> File;
};

// A quality fits when budget >= the bare encoding's size (signed; a negative budget never fits) and the
// whole file made by `build` (the bare encoding when empty) is at most `limit` bytes.
TSizeSearchResult SearchJpegQuality(const TDibGraphic& picture, int64_t budget, int64_t limit,
                                    const TCandidateBuilder& build, const TQualityStep& step);

// The metadata block the budget is measured with: the document as one Intel-order TIFF block with its
// packets.
int64_t MetadataBlockSize(const TTif& document);

// A candidate file: the fresh encoding with the document carried in by the pass that WriteMetadataToFile
// uses on a freshly encoded JPEG. With uprighted set the carried Orientation says 1 (normal), as the
// pixels were already turned at load.
std::vector<uint8_t> CarryMetadataIntoJpeg(TTif& document, const std::vector<uint8_t>& encoded, bool uprighted);

// Ruling on case: the ".JPG" name of path, or, when the folder holds a file equal to it ignoring case,
// that file (the exact ".JPG" name first, else the first in byte order).
std::string TargetJpegFile(const std::string& path);
// Whether TargetJpegFile(path) names an existing file.
bool TargetJpegExists(const std::string& path);

}  // namespace vx
