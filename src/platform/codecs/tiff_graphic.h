#pragma once
// TTiffGraphic: TIFF through libtiff. Loads one page (the first unless PageToLoad says otherwise; -1 is the
// last) from files or memory: none, LZW, PackBits, CCITT group 3/4, deflate and JPEG compression; 1/2/4/8-bit
// grey and palette pictures keep their depth, 16-bit samples are reduced to 8, RGB and CMYK become 24-bit.
// Saving writes one page in the picture's depth with Compression and the Software tag.
#include <string>

#include "platform/graphics/dib_graphic.h"

namespace vx {

// The registry's order: tcLZW is value 7.
enum TTiffCompression : uint8_t { tcNone, tcPackbits, tcGroup3_1d, tcGroup3_2d, tcGroup4, tcZLib, tcJPEG, tcLZW };

// The Software text the image library writes into every TIFF it saves (trailing blank included).
inline constexpr const char* kImageLibraryTiffSoftware = "Lumoria - Professional Image Manager ";

class TTiffGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TTiffGraphic"; }

    void LoadFromStream(TStream& stream) override;
    // Group 3/4 apply to black-and-white pictures and JPEG to grey and true colour; any other picture is
    // written with LZW under those settings.
    void SaveToStream(TStream& stream) override;

    TTiffCompression Compression = tcLZW;
    std::string Software;
    int JpegQuality = 90;
    int PageToLoad = 0;

    // Pages of the TIFF at the stream's position; the position is left where it was.
    static int PageCount(TStream& stream);
    static bool Sniff(TStream& stream);
};

}  // namespace vx
