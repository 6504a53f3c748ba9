/*
 * Reads and writes TIFF pictures in memory through libtiff, whose file access is routed to a
 * MemoryFile by the callbacks below. Decoding selects a page, bounds the picture and tile sizes,
 * and then tries DecodeOwn, which keeps palettes and grey levels; what that declines goes to
 * DecodeGeneric, which yields 24-bit colour by libtiff's RGBA interface. Encoding picks tags that
 * suit the raster, writes scan lines, and closes the handle before the bytes are returned.
 * libtiff's first error message is kept in the MemoryFile and becomes the text of the exception,
 * so that object has to outlive the TIFF handle.
 */
#include "platform/codecs/detail/tiff_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vx::codecs {

namespace {

constexpr const char* kTiff = "TIFF";
// Compressed data: beyond this ratio a file is lying.
constexpr uint64_t kTiffPixelsPerByte = 1 << 16;
// The most libtiff may allocate in one piece, 1 GiB; Open hands it over with the options.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t{1} << 30;
constexpr uint64_t kMinTileCap = uint64_t{1} << 20;  // pixels: a 1024 by 1024 tile

// One in-memory file, read from a span or written into a growing vector.
struct MemoryFile {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    // Selects the mode: when set, the callbacks work on this vector and ignore data and size; when
    // null, the file is read-only.
    std::vector<uint8_t>* out = nullptr;
    uint64_t pos = 0;
    std::string error;
};

// Gives a short count near the end and 0 at or past it, since a seek may have left pos beyond the
// last byte.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    const uint64_t size = f->out ? f->out->size() : f->size;
    const uint8_t* data = f->out ? f->out->data() : f->data;
    if (n <= 0 || f->pos >= size) return 0;
    const uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n), size - f->pos);
    std::memcpy(buf, data + f->pos, static_cast<size_t>(k));
    f->pos += k;
    return static_cast<tmsize_t>(k);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemoryFile*>(h);
    if (!f->out || n < 0) return -1;
    const uint64_t end = f->pos + static_cast<uint64_t>(n);
    // Writing past the end grows the vector, and a gap left by a forward seek is filled with
    // zeros. Writing inside it overwrites, which libtiff needs to patch offsets it wrote earlier.
    if (end > f->out->size()) f->out->resize(static_cast<size_t>(end));
    std::memcpy(f->out->data() + f->pos, buf, static_cast<size_t>(n));
    f->pos = end;
    return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemoryFile*>(h);
    const uint64_t size = f->out ? f->out->size() : f->size;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(f->pos) : static_cast<int64_t>(size);
    // toff_t is unsigned, so a backward step arrives as a huge number and the cast restores its
    // sign: pos 100 with an offset of -20 gives 80. Only targets below 0 are refused.
    const int64_t target = base + static_cast<int64_t>(off);
    if (target < 0) return static_cast<toff_t>(-1);
    f->pos = static_cast<uint64_t>(target);
    return f->pos;
}

// Nothing to release: the bytes belong to the caller.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) {
    auto* f = static_cast<MemoryFile*>(h);
    return f->out ? f->out->size() : f->size;
}
int MapProc(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(h);
    // A growing vector can move its storage, so no fixed address can be given out while writing.
    if (f->out) return 0;
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* f = static_cast<MemoryFile*>(user);
    // Only the first message is kept, as later ones tend to be consequences of it; vsnprintf cuts
    // it to 511 characters. Returning 1 tells libtiff the error is handled, so its global handler
    // stays silent.
    if (f->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        f->error = (module ? std::string(module) + ": " : std::string()) + text;
    }
    return 1;
}
// Warnings count as handled and are dropped; they do not stop a decode.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The handle keeps the address of file for all callbacks and error reports, so file must neither
// move nor die before the TiffPtr. The callers declare it first, so it is destroyed last.
TiffPtr Open(MemoryFile& file, const char* mode) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(opts, ErrorHandler, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, WarningHandler, &file);
    TIFF* t = TIFFClientOpenExt("memory", mode, &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
    // libtiff has copied the options by now, so they can go whether or not the open succeeded.
    TIFFOpenOptionsFree(opts);
    if (!t) ThrowCorrupt(kTiff, file.error.empty() ? "cannot open" : file.error);
    return TiffPtr(t);
}

// Prefers libtiff's own message; what is the text for failures it did not report.
[[noreturn]] void Fail(const MemoryFile& f, const char* what) {
    ThrowCorrupt(kTiff, f.error.empty() ? std::string(what) : f.error);
}

// Rounds to the nearest of 256 levels: 65535 gives 255, 32768 gives 128, 128 gives 0 and 129 gives
// 1. The largest product fits in 32 bits.
uint8_t Reduce16(uint32_t v) { return static_cast<uint8_t>((v * 255 + 32767) / 65535); }

// Rows of raw samples in file order, from strips or tiles alike.
class RowSource {
public:
    // Sizes the buffers for the current directory, so the page and any codec mode that changes the
    // row size must be set before this is built.
    RowSource(TIFF* t, MemoryFile& f, uint32_t width, uint32_t height) : t_(t), f_(f), width_(width), height_(height) {
        tiled_ = TIFFIsTiled(t) != 0;
        rowBytes_ = static_cast<size_t>(TIFFScanlineSize64(t));
        if (rowBytes_ == 0) Fail(f, "invalid scan line size");
        if (tiled_) {
            TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileW_);
            TIFFGetField(t, TIFFTAG_TILELENGTH, &tileH_);
            // The zero test also protects the divisions by tileH_ and tileW_ in Row and LoadBand.
            if (tileW_ == 0 || tileH_ == 0 || tileH_ > 65536 || tileW_ > 65536) Fail(f, "invalid tile size");
            tileBytes_ = static_cast<size_t>(TIFFTileSize64(t));
            if (tileBytes_ == 0) Fail(f, "invalid tile size");
            tile_.resize(tileBytes_);
            // Tiles may reach past the picture's bottom; the band needs only the rows that exist.
            band_.assign(rowBytes_ * std::min(tileH_, height_), 0);
        } else {
            row_.resize(rowBytes_);
        }
    }
    size_t RowBytes() const { return rowBytes_; }

    // Rows must be asked for in order.
    const uint8_t* Row(uint32_t y) {
        // The returned pointer leads into a buffer that is reused, so it holds only until the next
        // call.
        if (!tiled_) {
            if (TIFFReadScanline(t_, row_.data(), y, 0) < 0) Fail(f_, "cannot read scan line");
            return row_.data();
        }
        // With tiles 256 high, row 700 belongs to the band that starts at 512 and is its row 188.
        // One band is decoded once and then serves all its rows.
        const uint32_t bandTop = y / tileH_ * tileH_;
        if (bandTop != bandTop_) LoadBand(bandTop);
        // band_ holds min(tileH_, height_) rows and y - bandTop stays below both.
        return band_.data() + (y - bandTop) * rowBytes_;
    }

private:
    // Decodes a full row of tiles and lays them side by side, so that the band reads like ordinary
    // scan lines.
    void LoadBand(uint32_t top) {
        bandTop_ = top;
        const size_t tileRowBytes = tileBytes_ / tileH_;
        const size_t bitsPerPixelTimesW = tileRowBytes;  // bytes of one tile row
        for (uint32_t x = 0; x < width_; x += tileW_) {
            if (TIFFReadTile(t_, tile_.data(), x, top, 0, 0) < 0) Fail(f_, "cannot read tile");
            // Byte offset of this tile inside a scan line: tiles of whole bytes per pixel or 8-pixel multiples.
            const size_t offset = static_cast<size_t>(x / tileW_) * bitsPerPixelTimesW;
            // Bottom tiles are padded to full height, and rows beyond the picture are not copied.
            for (uint32_t r = 0; r < tileH_ && top + r < height_; ++r) {
                if (offset >= rowBytes_) break;
                // Cuts the padding of the last tile in a row: 600 pixels of 24 bits make 1800
                // bytes, tiles 256 wide have rows of 768, so the third tile starts at 1536 and
                // gives 264 bytes.
                const size_t n = std::min(tileRowBytes, rowBytes_ - offset);
                std::memcpy(band_.data() + r * rowBytes_ + offset, tile_.data() + r * tileRowBytes, n);
            }
        }
    }

    TIFF* t_;
    MemoryFile& f_;
    uint32_t width_, height_;
    bool tiled_ = false;
    size_t rowBytes_ = 0;
    uint32_t tileW_ = 0, tileH_ = 0;
    size_t tileBytes_ = 0;
    // Stands for no band loaded, which makes the first call of Row load one.
    uint32_t bandTop_ = UINT32_MAX;
    std::vector<uint8_t> row_, tile_, band_;
};

void ReadResolution(TIFF* t, Raster& out) {
    float xr = 0, yr = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    // 100 pixels per centimetre become 254 dpi. Any unit other than the centimetre is taken as
    // inches.
    const double f = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    // A missing, non-finite, non-positive or absurdly large value leaves the raster's own setting,
    // separately for each axis.
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr) && std::isfinite(xr) && xr > 0 && xr < 1e6) out.dpiX = xr * f;
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr) && std::isfinite(yr) && yr > 0 && yr < 1e6) out.dpiY = yr * f;
}

// Handles the common layouts directly. Returns false, before out is touched, for a kind it leaves
// to DecodeGeneric; damaged data in a kind it accepts throws instead.
bool DecodeOwn(TIFF* t, MemoryFile& f, uint32_t w, uint32_t h, Raster& out) {
    uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t compression = COMPRESSION_NONE, inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &inkset);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    // Separate planes are accepted only with a single sample, where both layouts are the same.
    if (format != SAMPLEFORMAT_UINT || (planar != PLANARCONFIG_CONTIG && spp > 1)) return false;
    if (photometric == PHOTOMETRIC_YCBCR && (compression == COMPRESSION_JPEG)) {
        // libjpeg turns the samples into RGB for us.
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // The colour mode is set before a RowSource exists, so the row size it asks for is already
        // that of full RGB rows.
        photometric = PHOTOMETRIC_RGB;
    }
    const int width = static_cast<int>(w), height = static_cast<int>(h);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool invert = photometric == PHOTOMETRIC_MINISWHITE;

    if ((grey || photometric == PHOTOMETRIC_PALETTE) && spp >= 1 &&
        (bps == 1 || bps == 2 || bps == 4 || bps == 8 || (bps == 16 && grey))) {
        // Extra samples can be skipped only in 8-bit grey, where the loop below steps by spp
        // bytes. Other depths with extras go to the generic path.
        if (spp != 1 && !(grey && bps == 8)) return false;
        if (photometric == PHOTOMETRIC_PALETTE) {
            uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
            if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) Fail(f, "palette missing");
            const size_t n = size_t{1} << bps;
            // Some writers store 8-bit values in the 16-bit colour map.
            bool eightBit = true;
            // One value above 255 in any channel marks the whole map as 16-bit; then 0xFF00 >> 8
            // gives 255. Otherwise the values are taken as they are.
            for (size_t i = 0; i < n; ++i)
                if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
            out.palette.resize(n);
            for (size_t i = 0; i < n; ++i)
                out.palette[i] = eightBit ? RgbColor{static_cast<uint8_t>(r[i]), static_cast<uint8_t>(g[i]),
                                                     static_cast<uint8_t>(b[i])}
                                          : RgbColor{static_cast<uint8_t>(r[i] >> 8), static_cast<uint8_t>(g[i] >> 8),
                                                     static_cast<uint8_t>(b[i] >> 8)};  // as libtiff
            // Two-bit indices are stored in a 4-bit raster, so the palette is padded from 4 to 16
            // entries.
            if (bps == 2) out.palette.resize(16);
        } else if (bps == 1) {
            // White-is-zero in one bit is expressed by swapping the palette, so the bits are
            // copied unchanged. The deeper grey formats invert their samples instead, because
            // their palette is a rising ramp.
            out.palette = invert ? std::vector<RgbColor>{{255, 255, 255}, {0, 0, 0}} : GreyPalette(2);
        } else {
            out.palette = GreyPalette(bps == 4 ? 16 : bps == 2 ? 16 : 256);
        }
        // The raster depth that holds the samples: 2 bits widen to 4, and 16-bit grey is reduced
        // to 8.
        const int depth = bps == 1 ? 1 : bps <= 4 ? 4 : 8;
        out.Allocate(width, height, depth);
        out.grey = IsGreyPalette(out.palette);
        RowSource rows(t, f, w, h);
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* src = rows.Row(y);
            uint8_t* dst = out.Row(static_cast<int>(y));
            switch (bps) {
                case 1:
                case 4: std::memcpy(dst, src, std::min<size_t>(rows.RowBytes(), static_cast<size_t>(out.Stride())));
                        // Flipping all bits turns both 4-bit levels v into 15 - v at once: 0x3A
                        // becomes 0xC5.
                        if (invert && bps == 4)
                            for (int64_t i = 0; i < out.Stride(); ++i) dst[i] = static_cast<uint8_t>(~dst[i]);
                        break;
                case 2:
                    for (int x = 0; x < width; ++x) {
                        // Four pixels per byte, the first in the top bits: x = 5 reads src[1]
                        // shifted right by 4.
                        int v = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                        if (grey) v = v * 5;  // 2-bit grey onto the 16-level ramp
                        // Done after the scaling, on the 16-level ramp: a sample of 2 becomes 10
                        // and then 5.
                        if (invert) v = 15 - v;
                        out.SetIndex(x, static_cast<int>(y), v);
                    }
                    break;
                case 8:
                    for (int x = 0; x < width; ++x) {
                        const uint8_t v = src[static_cast<size_t>(x) * spp];
                        dst[x] = invert ? static_cast<uint8_t>(255 - v) : v;
                    }
                    break;
                case 16:
                    for (int x = 0; x < width; ++x) {
                        uint16_t v;
                        // Copied rather than read through a cast pointer, because src has no
                        // promised alignment. libtiff has already put the samples in the machine's
                        // byte order.
                        std::memcpy(&v, src + static_cast<size_t>(x) * 2, 2);
                        const uint8_t b8 = Reduce16(v);
                        dst[x] = invert ? static_cast<uint8_t>(255 - b8) : b8;
                    }
                    break;
            }
        }
        return true;
    }

    const bool rgb = photometric == PHOTOMETRIC_RGB && spp >= 3;
    const bool cmyk = photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK && spp >= 4;
    if ((rgb || cmyk) && (bps == 8 || bps == 16)) {
        out.Allocate(width, height, 24);
        RowSource rows(t, f, w, h);
        // The distance between pixels counts every sample, so alpha or other extras are passed
        // over: 4 bytes for 8-bit RGBA, 6 for 16-bit RGB.
        const size_t step = static_cast<size_t>(spp) * (bps / 8);
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* src = rows.Row(y);
            uint8_t* dst = out.Row(static_cast<int>(y));
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = src + static_cast<size_t>(x) * step;
                uint32_t s[4];
                for (int c = 0; c < (cmyk ? 4 : 3); ++c) {
                    if (bps == 8) {
                        s[c] = p[c];
                    } else {
                        uint16_t v;
                        std::memcpy(&v, p + c * 2, 2);
                        s[c] = Reduce16(v);
                    }
                }
                if (cmyk) {
                    // Turns ink into light and darkens it by black: no cyan with a black of 55
                    // gives 255 * 200 / 255 = 200 for red. s[3] is only read, so the order of the
                    // channels does not matter.
                    for (int c = 0; c < 3; ++c) s[c] = (255 - s[c]) * (255 - s[3]) / 255;  // as libtiff
                }
                // The samples are in red, green, blue order, while the raster row holds blue
                // first.
                dst[x * 3] = static_cast<uint8_t>(s[2]);
                dst[x * 3 + 1] = static_cast<uint8_t>(s[1]);
                dst[x * 3 + 2] = static_cast<uint8_t>(s[0]);
            }
        }
        return true;
    }
    return false;
}

// The fallback for whatever DecodeOwn declined, such as colour spaces it does not convert. The
// result has 24 bits, and alpha is dropped.
void DecodeGeneric(TIFF* t, MemoryFile& f, uint32_t w, uint32_t h, Raster& out) {
    char message[1024] = {0};
    if (!TIFFRGBAImageOK(t, message)) ThrowCorrupt(kTiff, message[0] ? message : "unsupported picture kind");
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, t, 0, message)) ThrowCorrupt(kTiff, message[0] ? message : "cannot decode picture");
    // Declared only after a successful Begin, so that the image state is released on every way
    // out, exceptions included.
    struct End {
        TIFFRGBAImage* img;
        ~End() { TIFFRGBAImageEnd(img); }
    } end{&img};
    // Rows in file order, as the other paths give them: turning by the Orientation tag is the job of
    // the EXIF auto-rotation, which would otherwise turn the picture twice.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    // Asking for the orientation the file already has avoids a flip. Values 5 to 8, which swap
    // rows and columns, and invalid ones ask for top-left.
    img.req_orientation = orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_BOTLEFT
                              ? orientation
                              : ORIENTATION_TOPLEFT;
    out.Allocate(static_cast<int>(w), static_cast<int>(h), 24);
    // Bands keep the RGBA buffer small for big pictures.
    constexpr uint32_t kBand = 256;
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * std::min(kBand, h));
    for (uint32_t top = 0; top < h; top += kBand) {
        // The last band may be shorter: a height of 600 is read as 256, 256 and 88 rows.
        const uint32_t rows = std::min(kBand, h - top);
        img.row_offset = static_cast<int>(top);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, rgba.data(), w, rows)) Fail(f, "cannot decode picture");
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* dst = out.Row(static_cast<int>(top + r));
            const uint32_t* src = rgba.data() + static_cast<size_t>(r) * w;
            for (uint32_t x = 0; x < w; ++x) {
                dst[x * 3] = static_cast<uint8_t>(TIFFGetB(src[x]));
                dst[x * 3 + 1] = static_cast<uint8_t>(TIFFGetG(src[x]));
                dst[x * 3 + 2] = static_cast<uint8_t>(TIFFGetR(src[x]));
            }
        }
    }
}

// The most pixels one byte of the file can stand for: uncompressed samples need their bits, while deflate
// and CCITT can describe a blank page in very few bytes.
uint64_t PixelsPerByte(TIFF* t) {
    uint16_t compression = COMPRESSION_NONE, bps = 1, spp = 1;
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    if (compression != COMPRESSION_NONE) return kTiffPixelsPerByte;
    // At least 1, so that the division below cannot be by zero. One bit per pixel gives 8 pixels
    // per byte, 4 bits give 2, and 8 bits or more are rounded up to 1.
    const uint64_t bits = std::max<uint64_t>(uint64_t{bps} * spp, 1);
    return bits >= 8 ? 1 : 8 / bits;
}

// A tile is decoded whole into one buffer, so its stated size must stay near the picture's: beyond four
// times the picture (and a floor that keeps the usual 256 or 512 tiles of small pictures) it is a lie.
void CheckTileSize(TIFF* t, const MemoryFile& f, uint32_t w, uint32_t h) {
    if (!TIFFIsTiled(t)) return;
    uint32_t tileW = 0, tileH = 0;
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileW);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &tileH);
    const uint64_t area = uint64_t{tileW} * tileH;
    // A 100 by 100 picture would allow only 40000 pixels, so the floor of 1048576 applies; at 2000
    // by 2000 the limit is 16000000. A missing tile tag leaves a zero and fails as well.
    if (area == 0 || area > std::max<uint64_t>(uint64_t{w} * h * 4, kMinTileCap)) Fail(f, "invalid tile size");
}

}  // namespace

bool SniffTiff(const uint8_t* data, size_t size) {
    if (size < 8) return false;
    // The byte order mark decides where the version's low byte lies: II is little-endian, MM
    // big-endian. 42 is classic TIFF, 43 is BigTIFF.
    return (data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43));
}

int TiffPageCount(const uint8_t* data, size_t size) {
    if (!SniffTiff(data, size)) ThrowCorrupt(kTiff, "not a TIFF file");
    MemoryFile f;
    f.data = data, f.size = size;
    // The m in the mode turns memory mapping off, so libtiff fetches the bytes through ReadProc.
    TiffPtr t = Open(f, "rm");
    return static_cast<int>(std::min<tdir_t>(TIFFNumberOfDirectories(t.get()), 65535));
}

// Pages count from 0, and a negative page means the last one. A page that does not exist throws.
Raster DecodeTiff(const uint8_t* data, size_t size, int page) {
    if (!SniffTiff(data, size)) ThrowCorrupt(kTiff, "not a TIFF file");
    MemoryFile f;
    f.data = data, f.size = size;
    TiffPtr t = Open(f, "rm");
    if (page < 0) {
        const tdir_t count = TIFFNumberOfDirectories(t.get());
        if (count == 0) ThrowCorrupt(kTiff, "no pages");
        page = static_cast<int>(count) - 1;
    }
    // Opening has already read the first directory, so page 0 needs no switch.
    if (page > 0 && !TIFFSetDirectory(t.get(), static_cast<tdir_t>(page))) Fail(f, "no such page");
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h))
        Fail(f, "picture size missing");
    // Both checks need the chosen page's tags and must precede the decoders, which size their
    // buffers from these values.
    CheckSize(w, h, kTiff, size, PixelsPerByte(t.get()));
    CheckTileSize(t.get(), f, w, h);
    Raster out;
    if (!DecodeOwn(t.get(), f, w, h, out)) {
        out = Raster{};
        DecodeGeneric(t.get(), f, w, h, out);
    }
    // Comes after decoding, because the fallback starts from a fresh Raster and would lose the
    // resolution.
    ReadResolution(t.get(), out);
    return out;
}

std::vector<uint8_t> EncodeTiff(const Raster& image, const TiffWriteOptions& options) {
    std::vector<uint8_t> bytes;
    MemoryFile f;
    f.out = &bytes;
    TiffPtr t = Open(f, "w");
    TIFF* tif = t.get();
    const int bpp = image.bitsPerPixel;
    // Pure black and white in either order. The bits are written unchanged and the photometric tag
    // tells which value is black.
    const bool blackWhite = bpp == 1 && image.palette.size() >= 2 &&
                            ((image.palette[0] == RgbColor{0, 0, 0} && image.palette[1] == RgbColor{255, 255, 255}) ||
                             (image.palette[0] == RgbColor{255, 255, 255} && image.palette[1] == RgbColor{0, 0, 0}));
    uint16_t photometric = PHOTOMETRIC_RGB;
    if (bpp == 24)
        photometric = PHOTOMETRIC_RGB;
    else if (blackWhite)
        photometric = image.palette[0] == RgbColor{0, 0, 0} ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
    else if (image.grey)
        photometric = PHOTOMETRIC_MINISBLACK;
    else
        photometric = PHOTOMETRIC_PALETTE;

    uint16_t compression = options.compression;
    const bool ccitt = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4 ||
                       compression == COMPRESSION_CCITTRLE;
    // The fax codecs take only two-level pictures, so anything else falls back to LZW instead of
    // failing. The next two lines do the same for JPEG with unsuited depths and for codecs this
    // libtiff was built without.
    if (ccitt && !blackWhite) compression = COMPRESSION_LZW;
    if (compression == COMPRESSION_JPEG && !(bpp == 24 || (bpp == 8 && image.grey))) compression = COMPRESSION_LZW;
    if (!TIFFIsCODECConfigured(compression)) compression = COMPRESSION_LZW;

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bpp == 24 ? 8 : bpp));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(bpp == 24 ? 3 : 1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Must precede the fax, JPEG and predictor tags, which libtiff knows only once their codec is
    // selected.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, options.group3TwoD ? GROUP3OPT_2DENCODING : 0u);
    if (compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(options.jpegQuality, 1, 100));
    // The predictor stores differences between neighbouring pixels, which helps with smooth tones.
    // Palette indices have no such order, and depths below 8 bits are not supported by it.
    if ((compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) && bpp >= 8 &&
        photometric != PHOTOMETRIC_PALETTE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (photometric == PHOTOMETRIC_PALETTE) {
        const size_t n = size_t{1} << bpp;
        std::vector<uint16_t> r(n), g(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            const RgbColor c = i < image.palette.size() ? image.palette[i] : RgbColor{};
            // Multiplying by 257 spreads 8 bits over the full 16: 255 becomes 65535. The tag needs
            // exactly 2 to the power of bpp entries, so a short palette is padded.
            r[i] = static_cast<uint16_t>(c.r * 257), g[i] = static_cast<uint16_t>(c.g * 257),
            b[i] = static_cast<uint16_t>(c.b * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    if (image.dpiX > 0 && image.dpiY > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.dpiX));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.dpiY));
    }
    if (!options.software.empty()) TIFFSetField(tif, TIFFTAG_SOFTWARE, options.software.c_str());
    // The default is derived from the row size, so the dimension and sample tags have to be set by
    // now.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    // Packed size without the raster's row padding: 10 pixels take 2 bytes at 1 bit and 30 at 24
    // bits. The 64-bit product keeps wide pictures from overflowing.
    const size_t rowBytes = static_cast<size_t>((static_cast<int64_t>(image.width) * bpp + 7) / 8);
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.Row(y);
        if (bpp == 24) {
            for (int x = 0; x < image.width; ++x) {
                // Swaps the raster's blue-first pixels into the red, green, blue order of the
                // file.
                row[static_cast<size_t>(x) * 3] = src[x * 3 + 2];
                row[static_cast<size_t>(x) * 3 + 1] = src[x * 3 + 1];
                row[static_cast<size_t>(x) * 3 + 2] = src[x * 3];
            }
        } else {
            std::memcpy(row.data(), src, rowBytes);
        }
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) Fail(f, "cannot write scan line");
    }
    if (!TIFFWriteDirectory(tif)) Fail(f, "cannot write directory");
    // Closing can still write, so it has to happen before bytes is returned. TIFFClose reports no
    // result, which is why the stored error is looked at afterwards.
    t.reset();
    if (!f.error.empty()) ThrowCorrupt(kTiff, f.error);
    return bytes;
}

}  // namespace vx::codecs
