// The quality search behind SaveToTargetSize and the name it writes to.
#include "app/jpeg_size_search.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "metadata/tif.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/parallel_for.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// Encodings held ahead of the descending scan: enough for a round on every core at 800 px, few enough
// that an unresized 24 MP picture does not fill memory.
constexpr int64_t kInFlightBytes = 96ll << 20;

// Only the default palettes qualify. With another palette an index no longer stands for the
// default shade, so the picture is not passed to the encoder as grey.
bool IsDefaultGrey(const TDibGraphic& p) {
    return (p.ImageFormat() == ifGray256 && p.Palette() == DefaultPalette(ifGray256)) ||
           (p.ImageFormat() == ifGray16 && p.Palette() == DefaultPalette(ifGray16));
}

constexpr int kOrientationTag = 274;

}  // namespace

std::vector<uint8_t> EncodeJpegAtQuality(const TDibGraphic& picture, int quality) {
    if (picture.Empty()) throw EEnvisionError("Cannot save an empty picture");
    TJpegEncodeOptions o;
    o.Quality = quality;
    return EncodeJpeg(picture, o, {}, IsDefaultGrey(picture));
}

// Each round encodes a run of qualities in parallel and then tests them one by one from the
// highest down, so the first fit is the highest quality that fits. With 8 threads and small files
// the rounds are 100, then 99 to 92, then 91 to 84. Encodings below the fit in its round are
// thrown away.
TSizeSearchResult SearchJpegQuality(const TDibGraphic& picture, int64_t budget, int64_t limit,
                                    const TCandidateBuilder& build, const TQualityStep& step) {
    TSizeSearchResult result;
    int next = kSearchTopQuality;  // the next quality to encode
    int64_t lastSize = 0;
    // The first round is one encoding, so a fit at 100 costs no more than the plain scan.
    int round = 1;
    while (next >= kSearchLowestQuality) {
        // The last round is cut at the lowest quality: with next at 22 and a round of 8, min(8, 3)
        // leaves 22, 21 and 20.
        const int count = std::min(round, next - kSearchLowestQuality + 1);
        std::vector<std::vector<uint8_t>> encoded(static_cast<size_t>(count));
        parallel_for(
            0, count,
            [&](int64_t lo, int64_t hi) {
                // Each index writes its own slot of a vector sized beforehand, so the threads need
                // no lock. next must stay unchanged until the round is over.
                for (int64_t i = lo; i < hi; ++i)
                    encoded[static_cast<size_t>(i)] = EncodeJpegAtQuality(picture, next - static_cast<int>(i));
            },
            1);
        for (int i = 0; i < count; ++i) {
            const int q = next - i;
            std::vector<uint8_t>& bytes = encoded[static_cast<size_t>(i)];
            // The largest encoding tested so far stands in for the size of the coming ones when
            // the next round is sized.
            lastSize = std::max<int64_t>(lastSize, static_cast<int64_t>(bytes.size()));
            bool fits = budget >= static_cast<int64_t>(bytes.size());
            std::vector<uint8_t> file;
            if (fits) {
                // Moving empties bytes, so its size must be read before this point.
                file = build ? build(bytes) : std::move(bytes);
                fits = static_cast<int64_t>(file.size()) <= limit;
            }
            ++result.Tried;
            if (step) step(q);
            if (fits) {
                result.Quality = q;
                result.File = std::move(file);
                return result;
            }
        }
        next -= count;
        // The quotient is how many encodings of that size fit in memory together: at 20 MiB each,
        // 96 / 20 gives 4. The inner max avoids a division by zero, the outer one keeps the loop
        // advancing.
        const int64_t byMemory = std::max<int64_t>(1, kInFlightBytes / std::max<int64_t>(1, lastSize));
        round = static_cast<int>(std::min<int64_t>(std::max(2, ParallelThreads()), byMemory));
    }
    // Nothing fitted: Quality is still 0, File is empty and Tried is 81.
    return result;
}

int64_t MetadataBlockSize(const TTif& document) {
    return document.TiffBlockSize(tboIntel, true);
}

// The document is borrowed: its Orientation is changed only while the file is written, then its
// old format and bytes are put back, on success and on an exception alike. The search can
// therefore call this for one candidate after another.
std::vector<uint8_t> CarryMetadataIntoJpeg(TTif& document, const std::vector<uint8_t>& encoded, bool uprighted) {
    // The pixels stand upright already; a carried rotation would turn them a second time.
    TTifTag* orientation = uprighted ? document.FindTag(kOrientationTag) : nullptr;
    std::vector<uint8_t> saved;
    uint8_t savedFormat = 0;
    if (orientation) {
        saved = orientation->Data();
        savedFormat = orientation->DataFormat;
        orientation->DataFormat = tdfUnsignedShort;
        orientation->SetValue(int64_t{1});
    }
    TReadOnlyMemoryStream source(encoded.data(), static_cast<int64_t>(encoded.size()));
    TMemoryStream target;
    try {
        document.WriteMetadataToFreshJpeg(source, target);
    } catch (...) {
        if (orientation) {
            orientation->DataFormat = savedFormat;
            orientation->SetData(std::move(saved));
        }
        throw;
    }
    if (orientation) {
        orientation->DataFormat = savedFormat;
        orientation->SetData(std::move(saved));
    }
    // A document with nothing to carry leaves the target empty.
    if (target.Size() == 0) return encoded;
    return target.TakeBytes();
}

std::string TargetJpegFile(const std::string& path) {
    const std::string jpg = ChangeFileExt(path, ".JPG");
    std::error_code ec;
    if (std::filesystem::exists(jpg, ec)) return jpg;
    const std::string folder = ExtractFilePath(jpg);
    const std::string wanted = AnsiUpperCase(ExtractFileName(jpg));
    std::string found;
    // A folder that cannot be opened sets ec and yields no entries, so the plain ".JPG" name is
    // returned.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (AnsiUpperCase(name) != wanted) continue;
        // Directory order is unspecified, so the smallest name is kept: of "a.jpg" and "a.Jpg" the
        // second wins, as J sorts before j.
        if (found.empty() || name < ExtractFileName(found)) found = folder + name;
    }
    return found.empty() ? jpg : found;
}

bool TargetJpegExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(TargetJpegFile(path), ec);
}

}  // namespace vx
