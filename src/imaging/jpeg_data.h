#pragma once
// The encoded form of a JPEG picture, shared by every TJPEGImage that was assigned from another: each holder
// keeps a std::shared_ptr, the last one to let go frees it. Changing a picture never writes into shared data;
// it switches to a fresh TJPEGData first.
#include <cstdint>
#include <memory>

#include "platform/rtl/stream.h"

namespace vx {

class TJPEGData {
public:
    TJPEGData() = default;
    TJPEGData(const TJPEGData&) = delete;
    TJPEGData& operator=(const TJPEGData&) = delete;

    // The complete JPEG file; null until something was loaded or encoded.
    std::unique_ptr<TMemoryStream> Data;
    // The frame size read from the header, or the size of the bitmap that was encoded.
    int32_t Height = 0;
    int32_t Width = 0;
    bool IsGrayscale = false;
    // Four components delivered as CMYK samples: CMYK and YCCK files.
    bool IsCmyk = false;

    // The shared image's handle release: there is no handle to release.
    void FreeHandle() {}
};

using TJPEGDataRef = std::shared_ptr<TJPEGData>;

}  // namespace vx
