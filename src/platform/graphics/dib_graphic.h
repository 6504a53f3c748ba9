#pragma once
// TDibGraphic: the picture container every transform works on. A device-independent bitmap in one of the
// pixel formats below, with its palette and its resolution (kept in pixels per metre).
//
// Rows are stored top-down in one buffer, each row padded to a multiple of 4 bytes. Callers reach rows
// through ScanLine(y) and step with RowStride() (the address difference between row y+1 and row y); nothing
// may assume the sign of the stride. 1-bit and 4-bit rows hold the leftmost pixel in the high bits.
//
// A packed colour is $00RRGGBB: blue in the lowest byte, green next, red in the third, the order of a 24-bit
// pixel; the top byte is ignored on writes and 0 on reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphic.h"

namespace vx {

VX_DECLARE_EXCEPTION(EEnvisionError, Exception);

enum TImageFormat : uint8_t {
    ifBlackWhite = 0,  // 1 bit, palette of 2
    ifGray16 = 1,      // 4 bits, palette of 16 greys
    ifGray256 = 2,     // 8 bits, palette of 256 greys
    ifColor16 = 3,     // 4 bits, palette of 16
    ifColor256 = 4,    // 8 bits, palette of 256
    ifTrueColor = 5,   // 24 bits: blue, green, red
    ifTrueColor32 = 6  // 32 bits: blue, green, red, fourth byte (K of decoded CMYK, or alpha); no palette
};

struct TPaletteEntry {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
    friend constexpr bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};
// A logical palette; its entry count is size().
using TLogPalette = std::vector<TPaletteEntry>;

int BitsPerPixel(TImageFormat format);
// The 1-, 4- and 8-bit formats address their colours through the palette.
bool IsPaletteFormat(TImageFormat format);
// Entries of the format's palette: 2, 16, 256 or 0.
int MaxPaletteEntries(TImageFormat format);
// The palette a format gets when NewImage is given none: black and white, 16 or 256 even greys, the 16
// standard colours, or a 6x6x6 colour cube followed by 40 greys.
TLogPalette DefaultPalette(TImageFormat format);
// Bytes of pixel data in a row of the given width, and the padded row size.
size_t RowBytesFor(int width, TImageFormat format);
size_t StrideFor(int width, TImageFormat format);

// Readers of outside data refuse frames above this many pixels before they allocate (1 Gi by default).
uint64_t MaxPicturePixels();
void SetMaxPicturePixels(uint64_t pixels);

// Dots per inch from pixels per metre and back: divide (multiply) by 39.370079 and round halves to even.
int PelsPerMeterToDpi(int pelsPerMeter);
int DpiToPelsPerMeter(double dpi);

class TDibGraphic : public TGraphic {
public:
    TDibGraphic();
    ~TDibGraphic() override;
    // Moving takes the pixels, size, format, palette, resolution and colour key (not events or canvas).
    TDibGraphic(TDibGraphic&& other) noexcept;
    TDibGraphic& operator=(TDibGraphic&& other) noexcept;

    std::string ClassName() const override { return "TDibGraphic"; }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return width_ == 0 || height_ == 0; }
    TImageFormat ImageFormat() const { return format_; }

    // Clears and allocates a picture of the given size and format. A null palette gives the format's default;
    // a shorter palette is padded with black. The dpi values are stored in pixels per metre. Raises
    // EEnvisionError for negative sizes and EOutOfResources when the memory cannot be had.
    void NewImage(int width, int height, TImageFormat format, const TLogPalette* palette = nullptr,
                  double dpiX = 0, double dpiY = 0);
    // Releases the pixels; the picture becomes 0 x 0 and keeps its format.
    void Clear();
    // Changes the size in place, keeping the format, palette, resolution and the overlapping pixels; new
    // pixels are 0 (index 0 or black). Width or height 0 releases the pixels.
    // Pixel writes to different rows may run on different threads; 1- and 4-bit pixels of a row share bytes.
    virtual void SetSize(int width, int height);
    // Converts to another pixel format, palette formats taking the nearest entry of the palette (given or
    // the format's default). No dithering.
    void ConvertTo(TImageFormat format, const TLogPalette* palette = nullptr);

    // Takes over size, format, palette, resolution and pixels of another TDibGraphic; other graphics are
    // asked to AssignTo this one.
    void Assign(const TGraphic& source) override;
    bool AssignTo(TGraphic& dest) const override;

    // Rows.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    ptrdiff_t RowStride() const { return static_cast<ptrdiff_t>(stride_); }
    size_t RowBytes() const { return RowBytesFor(width_, format_); }
    // The lowest address of the pixel buffer (row 0 with top-down rows); size Height() * |RowStride()|.
    uint8_t* Bits() { return bits_.get(); }
    const uint8_t* Bits() const { return bits_.get(); }
    size_t ImageSizeBytes() const { return stride_ * static_cast<size_t>(height_); }

    // Packed colours ($00RRGGBB). Palette formats store the nearest palette entry (squared distance in
    // red, green and blue; the lowest index wins a tie). Coordinates outside the picture read 0 and write
    // nothing.
    uint32_t PixelColor(int x, int y) const;
    void SetPixelColor(int x, int y, uint32_t rgb);
    // Palette indices of palette formats (0 for other formats; writes out of the palette range are masked
    // to the format's bits).
    int PixelIndex(int x, int y) const;
    void SetPixelIndex(int x, int y, int index);
    // The palette entry nearest to a packed colour; -1 without a palette.
    int NearestPaletteIndex(uint32_t rgb) const;

    const TLogPalette& Palette() const { return palette_; }
    int PaletteCount() const { return static_cast<int>(palette_.size()); }
    // Replaces the colours, keeping the pixel indices; the palette is cut or padded to the format's size.
    void SetPalette(const TLogPalette& palette);

    // Resolution.
    int XPelsPerMeter() const { return xPelsPerMeter_; }
    int YPelsPerMeter() const { return yPelsPerMeter_; }
    void SetPelsPerMeter(int x, int y) { xPelsPerMeter_ = x; yPelsPerMeter_ = y; }
    int DpiX() const { return PelsPerMeterToDpi(xPelsPerMeter_); }
    int DpiY() const { return PelsPerMeterToDpi(yPelsPerMeter_); }
    void SetDpi(double x, double y);

    // The colour key used when the picture is drawn transparent; clDefault stands for the colour of the
    // bottom-left pixel.
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor color) { transparentColor_ = color; }
    TColor EffectiveTransparentColor() const;

    // A canvas over the pixels (canvas.h). On palette pictures every drawn colour becomes the nearest
    // palette entry, as drawing on a palette bitmap does.
    TCanvas& Canvas();
    bool HasCanvas() const { return canvas_ != nullptr; }

    // A plain container knows no file format: loading asks every registered format whose sniffer
    // recognises the stream; saving raises EEnvisionError.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    void Draw(TCanvas& canvas, const TRect& rect) const override;

    // Swaps pixels, size, format, palette and resolution with another container (not events or canvas).
    void SwapImage(TDibGraphic& other) noexcept;

private:
    // Small buffers come from calloc; large ones are mapped zero pages advised as huge pages, so first
    // writes into a fresh 100-megapixel picture do not fault page by page.
    struct FreeDeleter {
        FreeDeleter() noexcept : mapBase(nullptr), mapLength(0) {}
        FreeDeleter(void* base, size_t length) noexcept : mapBase(base), mapLength(length) {}
        void* mapBase;
        size_t mapLength;
        void operator()(uint8_t* p) const noexcept;
    };
    static std::unique_ptr<uint8_t, FreeDeleter> AllocateZeroed(size_t bytes);
    void CopyImageFrom(const TDibGraphic& source);
    void ResetNearestCache() const;

    int width_ = 0;
    int height_ = 0;
    TImageFormat format_ = ifTrueColor;
    size_t stride_ = 0;
    std::unique_ptr<uint8_t, FreeDeleter> bits_;
    TLogPalette palette_;
    int xPelsPerMeter_ = 0;
    int yPelsPerMeter_ = 0;
    TColor transparentColor_ = clDefault;
    std::unique_ptr<TCanvas> canvas_;
    struct NearestCache;
    mutable std::unique_ptr<NearestCache> nearest_;
};

// A bitmap with a canvas: the container under the class name the drawing code uses. New bitmaps are
// 24-bit. Growing a bitmap fills the new area with its canvas's brush colour (white unless changed), as
// the drawing code expects of a bitmap.
class TBitmap : public TDibGraphic {
public:
    std::string ClassName() const override { return "TBitmap"; }
    void SetSize(int width, int height) override;
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
};

}  // namespace vx
