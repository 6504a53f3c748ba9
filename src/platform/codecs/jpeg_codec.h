#pragma once
// JPEG coding over libjpeg-turbo, shared by the container's JPEG class (jpeg_graphic.h) and the JPEG picture
// class of the image library. Bytes in, rows or a container out, and the reverse.
//
// libjpeg reports errors by longjmp; that happens only inside the C frame of detail/jpeg_frame.c, never
// across C++ frames. Every library error becomes EJpegCodecError carrying the library's message number. A
// progress callback may throw (EAbort to cancel): the exception is held while the C frame unwinds libjpeg
// and is then rethrown to the caller; rows decoded until then stay in the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/dib_graphic.h"

namespace vx {

class EJpegCodecError : public EEnvisionError {
public:
    EJpegCodecError(int code, const std::string& message) : EEnvisionError(message), code_(code) {}
    // libjpeg's message number (J_MESSAGE_CODE); our own refusals use the nearest library code.
    int Code() const { return code_; }

private:
    int code_;
};

enum class TJpegColorSpace { Unknown, Grayscale, RGB, YCbCr, CMYK, YCCK };

struct TJpegComponentInfo {
    int Id = 0;
    int HSampling = 1, VSampling = 1;
    int QuantTable = 0;
};

struct TJpegHeader {
    int Width = 0, Height = 0;
    int Components = 0;
    TJpegColorSpace ColorSpace = TJpegColorSpace::Unknown;
    bool IsGrayscale = false;  // the stream's colour space is grey
    bool IsCmyk = false;       // four components that the library delivers as CMYK (CMYK and YCCK)
    bool Progressive = false;  // the stream has more than one scan
    bool HasJfif = false;
    int DensityUnit = 0;  // JFIF: 0 aspect only, 1 dots per inch, 2 dots per centimetre
    int XDensity = 0, YDensity = 0;
    bool HasAdobe = false;
    int AdobeTransform = 0;
    std::vector<TJpegComponentInfo> ComponentInfo;
    // Set by a decode whose data ended before the end of image (what was there is still decoded).
    bool PrematureEnd = false;
};

// Reads the header only (no pixels are decoded). Raises EJpegCodecError.
TJpegHeader ReadJpegHeader(const uint8_t* data, size_t size);
inline TJpegHeader ReadJpegHeader(const std::vector<uint8_t>& bytes) { return ReadJpegHeader(bytes.data(), bytes.size()); }

enum class TJpegOutput {
    Auto,     // Gray for a grey stream, else BGR
    BGR,      // 3 bytes: blue, green, red (grey expanded; CMYK and YCCK converted as below)
    Gray,     // 1 byte (only for grey streams; colour streams are converted by the library)
    BGRK,     // 4 bytes: blue, green, red from CMYK as below, K kept in the fourth byte (4-component streams)
    Indexed   // 1 byte palette index; palette quantised by the library or given
};

enum class TJpegDctMethod { IntegerSlow, IntegerFast, Float };

// CMYK samples of Adobe-written files are stored inverted: red = max(C + K - 255, 0), green = max(M + K - 255,
// 0), blue = max(Y + K - 255, 0), all in integers.
struct TJpegDecodeOptions {
    int ScaleNum = 1, ScaleDenom = 1;  // output scale, as libjpeg's scale_num / scale_denom
    bool BlockSmoothing = true;
    bool FancyUpsampling = true;
    TJpegDctMethod DctMethod = TJpegDctMethod::IntegerSlow;  // djpeg's default
    TJpegOutput Output = TJpegOutput::Auto;
    // Indexed output: at most Colors colours of the library's quantiser, or the given palette (up to 256).
    int Colors = 236;
    const TLogPalette* Colormap = nullptr;
    bool Dither = true;  // Floyd-Steinberg
};

struct TJpegProgress {
    bool Decoding = true;
    long PassCounter = 0, PassLimit = 0;
    int CompletedPasses = 0, TotalPasses = 0;
    int OutputScanline = 0;  // decoding: rows handed out so far in the current pass
    int OutputWidth = 0, OutputHeight = 0;
};
using TJpegProgressFn = std::function<void(const TJpegProgress&)>;

struct TJpegOutputInfo {
    int Width = 0, Height = 0;
    int BytesPerPixel = 3;
    TJpegOutput Output = TJpegOutput::BGR;  // never Auto
    TLogPalette Palette;                    // Indexed output: the colours of the indices
    TJpegHeader Header;
};

// Where decoded rows go: the address of row 0 and the distance from one row to the next.
struct TJpegRowTarget {
    uint8_t* Row0 = nullptr;
    ptrdiff_t Stride = 0;
};
// Asked once, after the header was read and decompression started; may throw.
using TJpegAllocateFn = std::function<TJpegRowTarget(const TJpegOutputInfo&)>;

// Decodes into rows the caller provides. Returns the header.
TJpegHeader DecodeJpegRows(const uint8_t* data, size_t size, const TJpegDecodeOptions& options,
                           const TJpegAllocateFn& allocate, const TJpegProgressFn& progress = {});

// Decodes into a container: ifGray256 for Gray, ifTrueColor for BGR, ifTrueColor32 for BGRK, ifColor256 for
// Indexed (with the decoder's palette). The resolution comes from the JFIF density (dots per inch or per
// centimetre; none otherwise). On an error dest is left as it was; on a cancel from the progress callback
// dest holds the rows decoded so far.
TJpegHeader DecodeJpeg(const uint8_t* data, size_t size, TDibGraphic& dest, const TJpegDecodeOptions& options = {},
                       const TJpegProgressFn& progress = {});
inline TJpegHeader DecodeJpeg(const std::vector<uint8_t>& bytes, TDibGraphic& dest,
                              const TJpegDecodeOptions& options = {}, const TJpegProgressFn& progress = {}) {
    return DecodeJpeg(bytes.data(), bytes.size(), dest, options, progress);
}

enum class TJpegSubsampling { s420, s422, s444 };
enum class TJpegInput { BGR, Gray };

struct TJpegEncodeOptions {
    int Quality = 90;  // 1..100 (clamped)
    bool Progressive = false;  // the library's simple progressive script
    bool ForceBaseline = true;  // quantisation values limited to 8 bits
    bool OptimizeCoding = false;
    TJpegSubsampling Subsampling = TJpegSubsampling::s420;  // colour input only
    TJpegDctMethod DctMethod = TJpegDctMethod::IntegerSlow;
    bool WriteJfif = true;
    int DensityUnit = 0;  // as TJpegHeader; EncodeJpeg sets dots per inch from the container when it has them
    int XDensity = 1, YDensity = 1;
};

// Hands the encoder row y (0..height-1, in order): width * 3 bytes B,G,R or width bytes of grey. The
// pointer must stay valid until the next call. May throw.
using TJpegRowSource = std::function<const uint8_t*(int y)>;

std::vector<uint8_t> EncodeJpegRows(int width, int height, TJpegInput input, const TJpegRowSource& rows,
                                    const TJpegEncodeOptions& options = {}, const TJpegProgressFn& progress = {});

// Encodes a container: grey palettes (ifGray16, ifGray256 with the default greys) as one grey component when
// grey is asked for, everything else as B,G,R colours (palette formats through their palettes, 32-bit
// without the fourth byte).
std::vector<uint8_t> EncodeJpeg(const TDibGraphic& source, const TJpegEncodeOptions& options = {},
                                const TJpegProgressFn& progress = {}, bool grayscale = false);

// Whether the bytes start like a JPEG stream (SOI followed by a marker).
bool LooksLikeJpeg(const uint8_t* data, size_t size);

}  // namespace vx
