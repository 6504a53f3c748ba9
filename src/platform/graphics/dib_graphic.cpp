// The picture container: storage, pixel access, palettes and conversions.
#include "platform/graphics/dib_graphic.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// Relaxed order is enough because the number stands alone and publishes no other data. The default
// is 2^30 pixels.
std::atomic<uint64_t> gMaxPicturePixels{uint64_t{1} << 30};

constexpr double kInchesPerMetre = 39.370079;

// Decides whether NearestPaletteIndex may replace its search by arithmetic, so the match must be
// exact. With 16 levels the steps are 17 apart, with 256 levels entry i is grey i. Levels must be
// at least 2, or the division fails.
bool IsDefaultGreyPalette(const TLogPalette& p, int levels) {
    if (static_cast<int>(p.size()) != levels) return false;
    for (int i = 0; i < levels; ++i) {
        const int v = i * 255 / (levels - 1);
        if (p[i].peRed != v || p[i].peGreen != v || p[i].peBlue != v) return false;
    }
    return true;
}

}  // namespace

int BitsPerPixel(TImageFormat format) {
    switch (format) {
        case ifBlackWhite: return 1;
        case ifGray16:
        case ifColor16: return 4;
        case ifGray256:
        case ifColor256: return 8;
        case ifTrueColor: return 24;
        case ifTrueColor32: return 32;
    }
    // A value outside the enum counts as 24 bits, so IsPaletteFormat treats it as true colour.
    return 24;
}

bool IsPaletteFormat(TImageFormat format) { return BitsPerPixel(format) <= 8; }

int MaxPaletteEntries(TImageFormat format) {
    const int bpp = BitsPerPixel(format);
    return bpp <= 8 ? 1 << bpp : 0;
}

TLogPalette DefaultPalette(TImageFormat format) {
    TLogPalette p;
    auto add = [&](int r, int g, int b) { p.push_back(TPaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0}); };
    switch (format) {
        case ifBlackWhite:
            add(0, 0, 0);
            add(255, 255, 255);
            break;
        case ifGray16:
            for (int i = 0; i < 16; ++i) add(i * 17, i * 17, i * 17);
            break;
        case ifGray256:
            for (int i = 0; i < 256; ++i) add(i, i, i);
            break;
        case ifColor16: {
            static const uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
            for (auto& c : vga) add(c[0], c[1], c[2]);
            break;
        }
        // A 6 x 6 x 6 colour cube takes entries 0 to 215, at index r * 36 + g * 6 + b. The 40
        // greys after it fill the palette to 256; they run from 6 to 249, since black and white
        // are already in the cube.
        case ifColor256:
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
            for (int i = 1; i <= 40; ++i) {
                const int v = static_cast<int>(Round(i * 255.0 / 41.0));
                add(v, v, v);
            }
            break;
        default:
            break;
    }
    return p;
}

size_t RowBytesFor(int width, TImageFormat format) {
    return (static_cast<size_t>(width < 0 ? 0 : width) * BitsPerPixel(format) + 7) / 8;
}

// Rounds rows up to a multiple of 4 bytes. Five 24-bit pixels take 15 bytes and a stride of 16;
// ten 1-bit pixels take 2 bytes and a stride of 4.
size_t StrideFor(int width, TImageFormat format) { return (RowBytesFor(width, format) + 3) & ~size_t{3}; }

uint64_t MaxPicturePixels() { return gMaxPicturePixels.load(std::memory_order_relaxed); }
void SetMaxPicturePixels(uint64_t pixels) { gMaxPicturePixels.store(pixels, std::memory_order_relaxed); }

int PelsPerMeterToDpi(int pelsPerMeter) { return static_cast<int>(Round(pelsPerMeter / kInchesPerMetre)); }
int DpiToPelsPerMeter(double dpi) {
    // The negated test also turns away NaN. The upper bound keeps the product near 3.9e8, which
    // fits an int.
    if (!(dpi > 0) || dpi > 1e7) return 0;
    return static_cast<int>(Round(dpi * kInchesPerMetre));
}

// A small lock-free memo of nearest-entry searches: pixel writers may run on several threads.
struct TDibGraphic::NearestCache {
    static constexpr size_t kSize = 4096;
    // Each slot packs colour and answer into one word: the palette index in bits 0 to 7, a filled
    // flag in bit 15, the colour from bit 16 up. A reader therefore never sees the colour of one
    // entry with the index of another. Two colours that share a slot overwrite each other, which
    // costs only a new search. Only the slots are atomic: mode and the palette are plain data, so
    // neither may change while other threads search.
    std::atomic<uint64_t> slots[kSize];
    enum Mode { Search, Grey16, Grey256 } mode = Search;
    NearestCache() { Reset(); }
    void Reset() {
        for (auto& s : slots) s.store(0, std::memory_order_relaxed);
    }
    // The 32-bit product shifted by 20 leaves its top 12 bits, exactly the range 0 to 4095;
    // changing kSize means changing the shift too.
    static size_t Slot(uint32_t rgb) { return ((rgb * 2654435761u) >> 20) & (kSize - 1); }
};

void TDibGraphic::FreeDeleter::operator()(uint8_t* p) const noexcept {
    // A mapping has to be released from its original base and with its full length; p may lie
    // further in, because AllocateZeroed moved it up to a 2 MiB boundary.
    if (mapBase) munmap(mapBase, mapLength);
    else std::free(p);
}

// Blocks of 8 MiB and more are mapped directly and aligned for huge pages, smaller ones come from
// calloc; both arrive zeroed. A failed mapping falls back to calloc, and the result is null if
// that fails too, so callers must test it.
std::unique_ptr<uint8_t, TDibGraphic::FreeDeleter> TDibGraphic::AllocateZeroed(size_t bytes) {
    constexpr size_t kHuge = size_t{2} << 20;
    if (bytes >= 4 * kHuge) {
        // Leaves at least 2 MiB of slack, so the block still fits after its start is moved up by
        // less than that. For 8 MiB the mapping is 10 MiB.
        const size_t length = (bytes + 2 * kHuge - 1) / kHuge * kHuge;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + kHuge - 1) & ~(uintptr_t(kHuge) - 1);
            madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
            return std::unique_ptr<uint8_t, FreeDeleter>(reinterpret_cast<uint8_t*>(aligned), FreeDeleter{base, length});
        }
    }
    return std::unique_ptr<uint8_t, FreeDeleter>(static_cast<uint8_t*>(std::calloc(bytes, 1)), FreeDeleter{});
}

TDibGraphic::TDibGraphic() = default;
TDibGraphic::~TDibGraphic() = default;

TDibGraphic::TDibGraphic(TDibGraphic&& other) noexcept { *this = std::move(other); }

TDibGraphic& TDibGraphic::operator=(TDibGraphic&& other) noexcept {
    if (this == &other) return *this;
    // The canvas is not moved along, because it holds a pointer to the picture it was made for.
    // The swap leaves the transparency settings alone too, so they are copied below.
    SwapImage(other);
    // After the swap the other object holds this one's former pixels; this frees them now instead
    // of when it is destroyed.
    other.Clear();
    transparentColor_ = other.transparentColor_;
    TGraphic::SetTransparent(other.Transparent());
    return *this;
}

// Must run after every change of palette or format. Remembered answers are indexes into the old
// palette, and a grey mode left over from it would skip the search altogether.
void TDibGraphic::ResetNearestCache() const {
    if (!IsPaletteFormat(format_)) {
        nearest_.reset();
        return;
    }
    if (!nearest_) nearest_ = std::make_unique<NearestCache>();
    else nearest_->Reset();
    nearest_->mode = NearestCache::Search;
    if (format_ == ifGray16 && IsDefaultGreyPalette(palette_, 16)) nearest_->mode = NearestCache::Grey16;
    if (format_ == ifGray256 && IsDefaultGreyPalette(palette_, 256)) nearest_->mode = NearestCache::Grey256;
}

// The size checks, the pixel block and the palette are finished in locals before any member
// changes, so a failure there leaves the old picture intact. It also lets the palette argument
// point at this picture's own palette. If either side is 0, both become 0 and no block is
// allocated.
void TDibGraphic::NewImage(int width, int height, TImageFormat format, const TLogPalette* palette, double dpiX,
                           double dpiY) {
    if (width < 0 || height < 0) throw EEnvisionError("Invalid picture size");
    if (format > ifTrueColor32) throw EEnvisionError("Invalid pixel format");
    if (width == 0 || height == 0) width = height = 0;
    const size_t stride = StrideFor(width, format);
    uint64_t bytes = 0;
    if (!CheckedMul(stride, static_cast<uint64_t>(height), bytes) || bytes > (uint64_t{1} << 40))
        throw EOutOfResources("Picture too large");
    std::unique_ptr<uint8_t, FreeDeleter> bits;
    if (bytes > 0) {
        bits = AllocateZeroed(bytes);
        if (!bits) throw EOutOfResources("Out of memory for a " + std::to_string(width) + " x " +
                                         std::to_string(height) + " picture");
    }
    TLogPalette pal;
    if (IsPaletteFormat(format)) {
        pal = palette ? *palette : DefaultPalette(format);
        // Cuts or pads the palette to the full size of the format, so each index a pixel can hold
        // has an entry.
        pal.resize(MaxPaletteEntries(format));
    }
    bits_ = std::move(bits);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
    palette_ = std::move(pal);
    xPelsPerMeter_ = DpiToPelsPerMeter(dpiX);
    yPelsPerMeter_ = DpiToPelsPerMeter(dpiY);
    ResetNearestCache();
}

// Format, palette and resolution stay, so a later SetSize creates a picture of the same kind.
void TDibGraphic::Clear() {
    bits_.reset();
    width_ = height_ = 0;
    stride_ = 0;
}

// Keeps the top-left part that old and new size share. Added pixels are zero, meaning palette
// entry 0 or black. Changed is not called here.
void TDibGraphic::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    TDibGraphic fresh;
    fresh.NewImage(width, height, format_, IsPaletteFormat(format_) ? &palette_ : nullptr);
    const int rows = std::min(fresh.Height(), height_);
    const size_t bytes = std::min(fresh.RowBytes(), RowBytes());
    for (int y = 0; y < rows; ++y) std::memcpy(fresh.ScanLine(y), ScanLine(y), bytes);
    // The swap brings in the resolution of the fresh image, so the old one is saved and put back.
    const int xp = xPelsPerMeter_, yp = yPelsPerMeter_;
    SwapImage(fresh);
    xPelsPerMeter_ = xp;
    yPelsPerMeter_ = yp;
}

// Exchanges everything that describes the pixels, the search memo included, since it is valid only
// with its own palette. SetSize, CopyImageFrom and ConvertTo build their result in a temporary and
// swap it in last; the old pixels then die with the temporary, and a failure before that leaves
// this picture as it was.
void TDibGraphic::SwapImage(TDibGraphic& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(format_, other.format_);
    std::swap(stride_, other.stride_);
    std::swap(bits_, other.bits_);
    std::swap(palette_, other.palette_);
    std::swap(xPelsPerMeter_, other.xPelsPerMeter_);
    std::swap(yPelsPerMeter_, other.yPelsPerMeter_);
    std::swap(nearest_, other.nearest_);
}

void TDibGraphic::CopyImageFrom(const TDibGraphic& source) {
    TDibGraphic copy;
    copy.NewImage(source.width_, source.height_, source.format_,
                  IsPaletteFormat(source.format_) ? &source.palette_ : nullptr);
    // One block copy is enough because equal width and format give equal strides.
    if (source.bits_) std::memcpy(copy.bits_.get(), source.bits_.get(), source.ImageSizeBytes());
    copy.xPelsPerMeter_ = source.xPelsPerMeter_;
    copy.yPelsPerMeter_ = source.yPelsPerMeter_;
    SwapImage(copy);
    transparentColor_ = source.transparentColor_;
    SetTransparent(source.Transparent());
}

void TDibGraphic::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (auto* dib = dynamic_cast<const TDibGraphic*>(&source)) {
        CopyImageFrom(*dib);
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

bool TDibGraphic::AssignTo(TGraphic& dest) const {
    if (auto* dib = dynamic_cast<TDibGraphic*>(&dest)) {
        dib->CopyImageFrom(*this);
        dib->Changed();
        return true;
    }
    return false;
}

// Null outside the picture, and so for any row of an empty one. The pointer is good only until the
// pixel block is replaced, as SetSize or ConvertTo do.
uint8_t* TDibGraphic::ScanLine(int y) {
    if (y < 0 || y >= height_) return nullptr;
    return bits_.get() + stride_ * static_cast<size_t>(y);
}

const uint8_t* TDibGraphic::ScanLine(int y) const {
    if (y < 0 || y >= height_) return nullptr;
    return bits_.get() + stride_ * static_cast<size_t>(y);
}

int TDibGraphic::PixelIndex(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* row = ScanLine(y);
    switch (format_) {
        // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5. In the
        // 4-bit formats an even x is the high half of its byte.
        case ifBlackWhite: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case ifGray16:
        case ifColor16: return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
        case ifGray256:
        case ifColor256: return row[x];
        default: return 0;
    }
}

// In the 1-bit and 4-bit formats neighbouring pixels share a byte that is read and written back,
// so threads must not write to the same byte at once. Bits of the index beyond the pixel's width
// are dropped.
void TDibGraphic::SetPixelIndex(int x, int y, int index) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* row = ScanLine(y);
    switch (format_) {
        case ifBlackWhite: {
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            if (index & 1) row[x >> 3] |= bit;
            else row[x >> 3] &= uint8_t(~bit);
            break;
        }
        case ifGray16:
        case ifColor16: {
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? uint8_t((b & 0xF0) | (index & 15)) : uint8_t((b & 0x0F) | ((index & 15) << 4));
            break;
        }
        case ifGray256:
        case ifColor256: row[x] = uint8_t(index); break;
        default: break;
    }
}

// The result has red in bits 16 to 23 and blue lowest, the reverse of TColor; PackedToColor
// converts between them. Rows store blue first, and the fourth byte of 32-bit pixels is ignored.
uint32_t TDibGraphic::PixelColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    if (format_ == ifTrueColor || format_ == ifTrueColor32) {
        const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * (format_ == ifTrueColor ? 3 : 4);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    const int i = PixelIndex(x, y);
    if (i >= static_cast<int>(palette_.size())) return 0;
    const TPaletteEntry& e = palette_[i];
    return uint32_t(e.peBlue) | (uint32_t(e.peGreen) << 8) | (uint32_t(e.peRed) << 16);
}

int TDibGraphic::NearestPaletteIndex(uint32_t rgb) const {
    if (palette_.empty()) return -1;
    rgb &= 0xFFFFFF;
    const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    if (nearest_) {
        // On a grey ramp the closest entry is the one nearest the mean of the channels, so
        // rounding finds it. (10, 20, 40) gives 71 / 3 = 23. With 16 greys spaced 17 apart, (100,
        // 100, 100) gives 651 / 102 = 6, which is grey 102.
        if (nearest_->mode == NearestCache::Grey256) return (r + g + b + 1) / 3;
        if (nearest_->mode == NearestCache::Grey16) return (2 * (r + g + b) + 51) / 102;
        const uint64_t slot = nearest_->slots[NearestCache::Slot(rgb)].load(std::memory_order_relaxed);
        // The flag tells a remembered black with index 0 from an empty slot, which is all zero.
        if ((slot & 0x8000) && (slot >> 16) == rgb) return static_cast<int>(slot & 0xFF);
    }
    int best = 0;
    int bestDist = 1 << 30;
    for (size_t i = 0; i < palette_.size(); ++i) {
        const int dr = r - palette_[i].peRed, dg = g - palette_[i].peGreen, db = b - palette_[i].peBlue;
        const int d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win among equal entries. The largest
        // possible distance is 3 * 255 * 255 = 195075, so the first entry always beats the
        // starting value.
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    if (nearest_)
        nearest_->slots[NearestCache::Slot(rgb)].store((uint64_t(rgb) << 16) | 0x8000 | uint64_t(best),
                                                       std::memory_order_relaxed);
    return best;
}

void TDibGraphic::SetPixelColor(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (format_ == ifTrueColor || format_ == ifTrueColor32) {
        uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * (format_ == ifTrueColor ? 3 : 4);
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
        return;
    }
    SetPixelIndex(x, y, NearestPaletteIndex(rgb));
}

// Pixels keep their indexes, so they change colour with the new entries; ConvertTo is the call
// that maps them to the closest colours instead.
void TDibGraphic::SetPalette(const TLogPalette& palette) {
    if (!IsPaletteFormat(format_)) return;
    palette_ = palette;
    palette_.resize(MaxPaletteEntries(format_));
    ResetNearestCache();
}

void TDibGraphic::SetDpi(double x, double y) {
    xPelsPerMeter_ = DpiToPelsPerMeter(x);
    yPelsPerMeter_ = DpiToPelsPerMeter(y);
}

// With clDefault the key is read from the first pixel of the last row at each call, so drawing
// over that pixel changes the key.
TColor TDibGraphic::EffectiveTransparentColor() const {
    if (transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clWhite;
    return PackedToColor(PixelColor(0, height_ - 1));
}

void TDibGraphic::ConvertTo(TImageFormat format, const TLogPalette* palette) {
    // With the same format there is work only if a different palette is given. That palette is
    // compared as passed, so a shorter one counts as different even if its entries match.
    if (format == format_ && (!palette || !IsPaletteFormat(format) || *palette == palette_)) return;
    TDibGraphic out;
    out.NewImage(width_, height_, format, palette);
    out.xPelsPerMeter_ = xPelsPerMeter_;
    out.yPelsPerMeter_ = yPelsPerMeter_;
    const bool srcTrue = format_ == ifTrueColor || format_ == ifTrueColor32;
    const bool dstTrue = format == ifTrueColor || format == ifTrueColor32;
    for (int y = 0; y < height_; ++y) {
        // Between 24 and 32 bits only the three colour bytes are copied; the fourth byte of a new
        // 32-bit pixel stays zero.
        if (srcTrue && dstTrue) {
            const uint8_t* s = ScanLine(y);
            uint8_t* d = out.ScanLine(y);
            const int ss = format_ == ifTrueColor ? 3 : 4, ds = format == ifTrueColor ? 3 : 4;
            for (int x = 0; x < width_; ++x, s += ss, d += ds) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            continue;
        }
        // Pixels travel as colours, not indexes, so a new palette keeps the look. The memo in the
        // output spares most repeated colours a new search.
        for (int x = 0; x < width_; ++x) out.SetPixelColor(x, y, PixelColor(x, y));
    }
    SwapImage(out);
    Changed();
}

void TBitmap::SetSize(int width, int height) {
    // Read before the resize, which overwrites them.
    const int oldW = Width(), oldH = Height();
    TDibGraphic::SetSize(width, height);
    if (Empty() || (width <= oldW && height <= oldH)) return;
    TCanvas& canvas = Canvas();
    if (canvas.Brush.Style == TBrushStyle::bsClear) return;
    // The part that holds old pixels; the rest gets the brush colour. Going from 4 x 4 to 6 x 3
    // keeps 4 x 3 and fills the 2 x 3 strip on the right.
    const TRect keep{0, 0, std::min(oldW, width), std::min(oldH, height)};
    TShapeMask fresh = TShapeMask::Full(width, height);
    fresh.Exclude(TShapeMask::Rectangle(width, height, keep));
    canvas.FillMask(fresh, canvas.Brush.Color);
}

TCanvas& TDibGraphic::Canvas() {
    // Made on first use and kept, so pen, brush and font settings outlast SetSize and ConvertTo,
    // which swap the pixels but not the object.
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TDibGraphic::LoadFromStream(TStream& stream) {
    auto format = SniffGraphicFormat(stream);
    if (!format || !format->Factory) throw EEnvisionError("Unknown picture format");
    // The factory's class must override LoadFromStream, or this would call itself again. The
    // picture is replaced only after the reader has succeeded, so a broken stream leaves it
    // unchanged.
    std::unique_ptr<TDibGraphic> reader = format->Factory();
    reader->LoadFromStream(stream);
    CopyImageFrom(*reader);
    Changed();
}

void TDibGraphic::SaveToStream(TStream&) {
    throw EEnvisionError("Method \"SaveToStream\" not implemented for " + ClassName() + " class");
}

void TDibGraphic::Draw(TCanvas& canvas, const TRect& rect) const { canvas.StretchDraw(rect, *this); }

}  // namespace vx
