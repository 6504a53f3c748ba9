// The JPEG codec's C++ side: options, containers and exceptions around the C frame.
#include "platform/codecs/jpeg_codec.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/codecs/detail/jpeg_frame.h"

namespace vx {

namespace {

// Each scan of a progressive stream costs another pass over the coefficients, so a small file
// could otherwise ask for very long work.
constexpr long kMaxScans = 1000;

// Both the header read and the decode take their limits from here. The memory allowance is 8 bytes
// per permitted pixel but at least 64 MiB, a floor that applies while the pixel limit is below
// 8,388,608.
vx_jpeg_limits Limits() {
    vx_jpeg_limits l{};
    l.max_pixels = MaxPicturePixels();
    l.max_scans = kMaxScans;
    // Room for a progressive frame's coefficients (up to 3 x 128 bytes per 64 pixels at 4:4:4) and more.
    l.max_memory = std::max<uint64_t>(l.max_pixels * 8, uint64_t{64} << 20);
    return l;
}

TJpegColorSpace ToColorSpace(int cs) {
    switch (cs) {
        case JCS_GRAYSCALE:
            return TJpegColorSpace::Grayscale;
        case JCS_RGB:
            return TJpegColorSpace::RGB;
        case JCS_YCbCr:
            return TJpegColorSpace::YCbCr;
        case JCS_CMYK:
            return TJpegColorSpace::CMYK;
        case JCS_YCCK:
            return TJpegColorSpace::YCCK;
        default:
            return TJpegColorSpace::Unknown;
    }
}

TJpegHeader ToHeader(const vx_jpeg_header& h) {
    TJpegHeader out;
    out.Width = h.width;
    out.Height = h.height;
    out.Components = h.components;
    out.ColorSpace = ToColorSpace(h.color_space);
    // DecodeJpegRows relies on this flag to choose between Gray and BGR when the caller asks for
    // Auto.
    out.IsGrayscale = out.ColorSpace == TJpegColorSpace::Grayscale;
    out.IsCmyk = h.components == 4 && h.out_color_space_cmyk;
    out.Progressive = h.progressive != 0;
    out.HasJfif = h.saw_jfif != 0;
    out.DensityUnit = h.density_unit;
    out.XDensity = h.x_density;
    out.YDensity = h.y_density;
    out.HasAdobe = h.saw_adobe != 0;
    out.AdobeTransform = h.adobe_transform;
    out.PrematureEnd = h.premature_end != 0;
    // At most four entries are copied, while Components keeps the stream's own count.
    for (int i = 0; i < std::min(h.components, 4); ++i)
        out.ComponentInfo.push_back({h.comp[i].id, h.comp[i].h_samp, h.comp[i].v_samp, h.comp[i].quant_table});
    return out;
}

int ToDct(TJpegDctMethod m) {
    switch (m) {
        case TJpegDctMethod::IntegerFast:
            return JDCT_IFAST;
        case TJpegDctMethod::Float:
            return JDCT_FLOAT;
        default:
            return JDCT_ISLOW;
    }
}

// Holds what the C++ callbacks need and the exception one of them raised.
struct CallContext {
    // Borrowed pointers to the caller's functions, which must outlive the call into the C frame.
    // Those an operation does not use stay null: encoding sets no allocate, decoding no rows.
    const TJpegAllocateFn* allocate = nullptr;
    const TJpegProgressFn* progress = nullptr;
    const TJpegRowSource* rows = nullptr;
    TJpegHeader header;
    TJpegDecodeOptions options;
    // Filled by a trampoline and rethrown by Check once the C frame has returned.
    std::exception_ptr error;
};

// Called from C, so no exception may leave it: noexcept would end the program. The exception is
// parked in the context instead, and the null result reports the failure to the C frame.
extern "C" unsigned char* BeginTrampoline(void* ctx, const vx_jpeg_output* out, ptrdiff_t* stride) noexcept {
    auto* c = static_cast<CallContext*>(ctx);
    try {
        TJpegOutputInfo info;
        info.Width = out->width;
        info.Height = out->height;
        info.BytesPerPixel = out->bytes_per_pixel;
        info.Output = out->output == VX_JOUT_GRAY      ? TJpegOutput::Gray
                      : out->output == VX_JOUT_BGRK    ? TJpegOutput::BGRK
                      : out->output == VX_JOUT_INDEXED ? TJpegOutput::Indexed
                                                       : TJpegOutput::BGR;
        for (int i = 0; i < out->colors; ++i)
            info.Palette.push_back(TPaletteEntry{out->palette[i][0], out->palette[i][1], out->palette[i][2], 0});
        info.Header = c->header;
        TJpegRowTarget t = (*c->allocate)(info);
        // Thrown inside the try on purpose, so a missing buffer takes the same path as an
        // exception from allocate itself.
        if (!t.Row0) throw EJpegCodecError(JERR_OUT_OF_MEMORY, "No room for the decoded rows");
        *stride = t.Stride;
        return t.Row0;
    } catch (...) {
        c->error = std::current_exception();
        return nullptr;
    }
}

extern "C" int ProgressTrampoline(void* ctx, const vx_jpeg_progress* p) noexcept {
    auto* c = static_cast<CallContext*>(ctx);
    // Two tests are needed: the pointer is null when no progress was set up, and the function
    // behind it is empty when the caller used the default argument. Calling an empty std::function
    // would throw.
    if (!c->progress || !*c->progress) return 0;
    try {
        TJpegProgress info;
        info.Decoding = p->decoding != 0;
        info.PassCounter = p->pass_counter;
        info.PassLimit = p->pass_limit;
        info.CompletedPasses = p->completed_passes;
        info.TotalPasses = p->total_passes;
        info.OutputScanline = p->output_scanline;
        info.OutputWidth = p->output_width;
        info.OutputHeight = p->output_height;
        (*c->progress)(info);
        return 0;
    } catch (...) {
        c->error = std::current_exception();
        // Nonzero asks the C frame to stop; Check then rethrows the stored exception.
        return 1;
    }
}

extern "C" const unsigned char* RowTrampoline(void* ctx, int y) noexcept {
    auto* c = static_cast<CallContext*>(ctx);
    try {
        const uint8_t* row = (*c->rows)(y);
        if (!row) throw EJpegCodecError(JERR_BAD_BUFFER_MODE, "No source row");
        return row;
    } catch (...) {
        c->error = std::current_exception();
        return nullptr;
    }
}

// Turns a C status into an exception. It must run after each C call and before the results are
// used.
void Check(int status, const vx_jpeg_error& err, CallContext& c) {
    if (status == VX_JPEG_OK) return;
    // Rethrowing the stored exception keeps its original type, which is how an EAbort from a
    // progress callback reaches the handler in DecodeJpeg.
    if (status == VX_JPEG_CALLBACK_ABORT && c.error) std::rethrow_exception(c.error);
    throw EJpegCodecError(err.code, err.message[0] ? err.message : "JPEG error");
}

// The caller owns map because the returned parameters point into it; it has to live until the
// decode has finished.
vx_jpeg_decode_params ToParams(const TJpegDecodeOptions& o, TJpegOutput output,
                               std::vector<std::array<unsigned char, 3>>& map) {
    vx_jpeg_decode_params p{};
    // Zero or negative scale parts become 1, so 1/0 is decoded as 1/1.
    p.scale_num = std::max(1, o.ScaleNum);
    p.scale_denom = std::max(1, o.ScaleDenom);
    p.block_smoothing = o.BlockSmoothing;
    p.fancy_upsampling = o.FancyUpsampling;
    p.dct_method = ToDct(o.DctMethod);
    // Auto would end up as BGR here, so DecodeJpegRows resolves it first.
    p.output = output == TJpegOutput::Gray      ? VX_JOUT_GRAY
               : output == TJpegOutput::BGRK    ? VX_JOUT_BGRK
               : output == TJpegOutput::Indexed ? VX_JOUT_INDEXED
                                                : VX_JOUT_BGR;
    p.colors = o.Colors;
    p.dither = o.Dither;
    if (o.Colormap && !o.Colormap->empty()) {
        for (const auto& e : *o.Colormap) map.push_back({e.peRed, e.peGreen, e.peBlue});
        // An index is one byte, so entries past the 256th could not be addressed.
        if (map.size() > 256) map.resize(256);
        // Taken only after the last change to map, since growing the vector moves its storage. The
        // cast relies on each array being three adjacent bytes.
        p.colormap = reinterpret_cast<const unsigned char(*)[3]>(map.data());
        p.colormap_count = static_cast<int>(map.size());
    }
    return p;
}

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
    // The size is tested first, so empty or short input is never read. The third byte is the FF
    // that opens the marker after SOI.
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

TJpegHeader ReadJpegHeader(const uint8_t* data, size_t size) {
    const vx_jpeg_limits limits = Limits();
    vx_jpeg_header h{};
    vx_jpeg_error err{};
    CallContext c;
    // No callbacks are passed, so c only satisfies Check and its error stays empty.
    Check(vx_jpeg_read_header(data, size, &limits, &h, &err), err, c);
    return ToHeader(h);
}

TJpegHeader DecodeJpegRows(const uint8_t* data, size_t size, const TJpegDecodeOptions& options,
                           const TJpegAllocateFn& allocate, const TJpegProgressFn& progress) {
    const vx_jpeg_limits limits = Limits();
    CallContext c;
    {
        // The header decides the output kind and is handed to allocate; reading it decodes no pixels.
        vx_jpeg_header pre{};
        vx_jpeg_error perr{};
        Check(vx_jpeg_read_header(data, size, &limits, &pre, &perr), perr, c);
        c.header = ToHeader(pre);
    }
    TJpegOutput output = options.Output;
    // Every stream that is not grey becomes BGR, CMYK and YCCK included.
    if (output == TJpegOutput::Auto) output = c.header.IsGrayscale ? TJpegOutput::Gray : TJpegOutput::BGR;
    std::vector<std::array<unsigned char, 3>> map;
    const vx_jpeg_decode_params params = ToParams(options, output, map);
    c.allocate = &allocate;
    c.progress = &progress;
    c.options = options;
    vx_jpeg_callbacks cb{};
    cb.ctx = &c;
    cb.begin = BeginTrampoline;
    cb.progress = ProgressTrampoline;
    vx_jpeg_header h{};
    vx_jpeg_error err{};
    Check(vx_jpeg_decode(data, size, &limits, &params, &cb, &h, &err), err, c);
    // Built from the decode's own header rather than the earlier one, because only the decode can
    // find that the data ended early.
    return ToHeader(h);
}

TJpegHeader DecodeJpeg(const uint8_t* data, size_t size, TDibGraphic& dest, const TJpegDecodeOptions& options,
                       const TJpegProgressFn& progress) {
    // Rows go into this local picture, so dest stays untouched until the decode succeeds or is
    // cancelled.
    TDibGraphic result;
    bool allocated = false;
    auto allocate = [&](const TJpegOutputInfo& info) {
        TImageFormat format = ifTrueColor;
        switch (info.Output) {
            case TJpegOutput::Gray:
                format = ifGray256;
                break;
            case TJpegOutput::BGRK:
                format = ifTrueColor32;
                break;
            case TJpegOutput::Indexed:
                format = ifColor256;
                break;
            default:
                break;
        }
        double dpiX = 0, dpiY = 0;
        const TJpegHeader& h = info.Header;
        // Without JFIF, or with unit 0, both values stay 0. Dots per centimetre are multiplied by
        // 2.54, so 118 becomes 299.72 dots per inch.
        if (h.HasJfif && h.DensityUnit == 1) dpiX = h.XDensity, dpiY = h.YDensity;
        if (h.HasJfif && h.DensityUnit == 2) dpiX = h.XDensity * 2.54, dpiY = h.YDensity * 2.54;
        result.NewImage(info.Width, info.Height, format, info.Output == TJpegOutput::Indexed ? &info.Palette : nullptr,
                        dpiX, dpiY);
        // Set only after NewImage has returned, so the cancel handler swaps in a picture only if
        // one was created.
        allocated = true;
        return TJpegRowTarget{result.ScanLine(0), result.RowStride()};
    };
    try {
        const TJpegHeader h = DecodeJpegRows(data, size, options, allocate, progress);
        dest.SwapImage(result);  // no copy of the rows
        dest.Changed();
        // Only a cancel is handled here; any other exception passes by and leaves dest as it was.
        return h;
    } catch (const EAbort&) {
        // A cancel keeps what was decoded so far.
        if (allocated) {
            dest.SwapImage(result);
            dest.Changed();
        }
        throw;
    }
}

std::vector<uint8_t> EncodeJpegRows(int width, int height, TJpegInput input, const TJpegRowSource& rows,
                                    const TJpegEncodeOptions& options, const TJpegProgressFn& progress) {
    // Checked before anything is set up, so no row is requested for an unusable size.
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        throw EJpegCodecError(JERR_IMAGE_TOO_BIG, "Picture size not encodable as JPEG: " + std::to_string(width) +
                                                      " x " + std::to_string(height));
    vx_jpeg_encode_params p{};
    p.width = width;
    p.height = height;
    p.input = input == TJpegInput::Gray ? VX_JIN_GRAY : VX_JIN_BGR;
    p.quality = std::clamp(options.Quality, 1, 100);
    p.progressive = options.Progressive;
    p.force_baseline = options.ForceBaseline;
    p.optimize = options.OptimizeCoding;
    p.dct_method = ToDct(options.DctMethod);
    p.subsampling = options.Subsampling == TJpegSubsampling::s444   ? 2
                    : options.Subsampling == TJpegSubsampling::s422 ? 1
                                                                    : 0;
    p.write_jfif = options.WriteJfif;
    p.density_unit = options.DensityUnit;
    // JFIF stores each density in 16 bits, and a density of zero is not valid.
    p.x_density = std::clamp(options.XDensity, 1, 65535);
    p.y_density = std::clamp(options.YDensity, 1, 65535);
    CallContext c;
    c.rows = &rows;
    c.progress = &progress;
    vx_jpeg_callbacks cb{};
    cb.ctx = &c;
    cb.progress = ProgressTrampoline;
    cb.row = RowTrampoline;
    vx_jpeg_buffer out{};
    vx_jpeg_error err{};
    const int status = vx_jpeg_encode(&p, &cb, &out, &err);
    Check(status, err, c);
    // Copied out before the C side's buffer is released.
    std::vector<uint8_t> bytes(out.data, out.data + out.size);
    vx_jpeg_free(out.data);
    return bytes;
}

std::vector<uint8_t> EncodeJpeg(const TDibGraphic& source, const TJpegEncodeOptions& options,
                                const TJpegProgressFn& progress, bool grayscale) {
    TJpegEncodeOptions o = options;
    // A density unit set by the caller wins; the container's resolution is used only when both
    // axes have one.
    if (o.DensityUnit == 0 && source.XPelsPerMeter() > 0 && source.YPelsPerMeter() > 0) {
        o.DensityUnit = 1;
        o.XDensity = source.DpiX();
        o.YDensity = source.DpiY();
    }
    const int w = source.Width();
    const TImageFormat f = source.ImageFormat();
    // One buffer serves all rows, since a row need only stay valid until the next call. Three
    // bytes per pixel suffice for both inputs, and a negative width gives an empty buffer before
    // EncodeJpegRows rejects it.
    std::vector<uint8_t> line(static_cast<size_t>(std::max(w, 0)) * 3);
    const bool gray = grayscale;
    TJpegRowSource rows = [&](int y) -> const uint8_t* {
        // These rows are already in B,G,R order, so they are handed over without a copy.
        if (f == ifTrueColor && !gray) return source.ScanLine(y);
        if (gray && f == ifGray256 && IsPaletteFormat(f)) {
            // Through the palette, so a custom palette still gives the right greys.
            const uint8_t* s = source.ScanLine(y);
            const auto& pal = source.Palette();
            // Red alone is the grey level where an entry's three channels are equal; with an
            // inverted grey palette, index 0 gives 255.
            for (int x = 0; x < w; ++x) line[x] = pal[s[x]].peRed;
            return line.data();
        }
        for (int x = 0; x < w; ++x) {
            // The colour carries blue in its lowest byte, then green, then red, which both
            // branches below depend on.
            const uint32_t c = source.PixelColor(x, y);
            if (gray) {
                const int b = c & 255, g = (c >> 8) & 255, r = (c >> 16) & 255;
                // The weights add up to 1000 and the 500 rounds to nearest: pure red gives 76745 /
                // 1000 = 76, and white gives 255, so the result fits a byte.
                line[x] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
            } else {
                line[size_t(x) * 3] = uint8_t(c);
                line[size_t(x) * 3 + 1] = uint8_t(c >> 8);
                line[size_t(x) * 3 + 2] = uint8_t(c >> 16);
            }
        }
        return line.data();
    };
    return EncodeJpegRows(w, source.Height(), gray ? TJpegInput::Gray : TJpegInput::BGR, rows, o, progress);
}

}  // namespace vx
