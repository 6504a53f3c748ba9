#include "imaging/embedded_jpeg.h"

#include <algorithm>
#include <vector>

#include "framework/file_functions.h"
#include "imaging/image_library.h"
#include "imaging/jpeg_image.h"

namespace vx {

namespace {

// A candidate is decoded from its start as far as the JPEG goes, not to its first end-of-image mark: a
// thumbnail inside a preview ends that search early. This caps what is read for it.
constexpr int64_t kMaxDecodeBytes = 4 * kMaxEmbeddedJpeg;

bool DecodeCandidate(TStream& stream, int64_t start, TDibGraphic& target, int64_t minPixels) {
    const int64_t size = stream.Size();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size - start, kMaxDecodeBytes)));
    stream.SetPosition(start);
    bytes.resize(static_cast<size_t>(stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
    try {
        TReadOnlyMemoryStream source(bytes.data(), static_cast<int64_t>(bytes.size()));
        TJPEGImage jpeg;
        jpeg.LoadFromStream(source);
        // The size comes from the header, so that small thumbnails are never decoded.
        if (minPixels != 0 && static_cast<int64_t>(jpeg.Width()) * jpeg.Height() <= minPixels) return false;
        jpeg.Bitmap();
        if (jpeg.PrematureEnd()) return false;
        target.Assign(jpeg);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

bool FindEmbeddedJpeg(TStream& stream, int64_t& startPos, int64_t& endPos, TDibGraphic& target, int64_t minPixels,
                      bool backward) {
    std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
    const int64_t size = stream.Size();
    startPos = backward ? size : -1;
    endPos = 0;
    for (;;) {
        int64_t found = 0;
        // Backward, the next match ends at or before the current start.
        if (!FindInStream(stream, std::string("\xFF\xD8\xFF"), found, backward ? startPos : startPos + 1, backward,
                          1)) {
            startPos = size;
            return false;
        }
        startPos = found;
        int64_t end = 0;
        endPos = FindInStream(stream, std::string("\xFF\xD9"), end, startPos, false, 1) ? end + 2 : size;
        const int64_t length = endPos - startPos;
        if (length >= 0 && length <= kMaxEmbeddedJpeg) {
            if (DecodeCandidate(stream, startPos, target, minPixels)) return true;
        } else if (!backward) {
            startPos = endPos;
        }
        if (backward ? startPos <= 0 : startPos >= size) return false;
    }
}

}  // namespace vx
