/*
 * Recolours pictures pixel by pixel, either in place or into a separate result. Negative, contrast
 * and brightness work in place through Apply, and their ApplyOnDest first copies the source into
 * dest. Contrast and brightness turn their setting into a lightness table that ApplyLightness
 * looks up for each pixel. Gamma and grey build a new picture from 24-bit rows and swap it into
 * dest at the end, so dest keeps its old image until the work is done.
 */
#include "imaging/colour_transforms.h"

#include <array>
#include <cmath>

#include "imaging/hsl.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

using X = long double;

// Maps every pixel's colour in place: 24-bit rows directly (in parallel), other formats through the pixel
// reader and writer.
template <typename Map>
void MapColours(TImageTransform& t, TDibGraphic& picture, const Map& map) {
    const int w = picture.Width();
    if (picture.ImageFormat() == ifTrueColor) {
        t.ForRows(picture.Height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = picture.ScanLine(y);
                // Rows hold blue, green, red, so the bytes are passed in reverse to reach the map
                // as r, g, b. They go by reference, and the map's writes land straight in the row.
                for (int x = 0; x < w; ++x, p += 3) map(p[2], p[1], p[0]);
            }
        });
        return;
    }
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < w; ++x) {
            // Colours from the reader carry red in bits 16 to 23, green in 8 to 15 and blue in 0
            // to 7. The map changes local copies, which are packed the same way for writing back.
            const uint32_t c = picture.PixelColor(x, y);
            uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
            map(r, g, b);
            picture.SetPixelColor(x, y, b | (uint32_t(g) << 8) | (uint32_t(r) << 16));
        }
        t.Progress(y, 0, picture.Height() - 1);
    }
}

// The lightness of a colour is (min + max) / 510: a table over min + max holds every new lightness.
template <typename NewLightness>
std::array<float, 511> LightnessTable(const NewLightness& f) {
    // Two bytes add up to 0..510, hence 511 entries. Computing them once keeps the costly long
    // double function out of the pixel loop. Results outside 0..1 are clamped here, so callers may
    // return any finite value: sum 510 with a shift of 0.05 gives 1.05, stored as 1.
    std::array<float, 511> table{};
    for (int sum = 0; sum <= 510; ++sum) {
        const float l = static_cast<float>(X(sum) / X(510));
        table[sum] = static_cast<float>(std::clamp<X>(f(l), 0, 1));
    }
    return table;
}

void ApplyLightness(TImageTransform& t, TDibGraphic& picture, const std::array<float, 511>& table) {
    MapColours(t, picture, [&](uint8_t& r, uint8_t& g, uint8_t& b) {
        THsl hsl = RgbToHsl(r, g, b);
        // The index must be taken before HslToRgb overwrites r, g and b. Hue and saturation stay
        // as they were; for (200, 100, 50) the index is 50 + 200 = 250.
        hsl.L = table[std::min({r, g, b}) + std::max({r, g, b})];
        HslToRgb(hsl, r, g, b);
    });
}

}  // namespace

// --- negative

void TNegativeTransform::Apply(TDibGraphic& picture) {
    BeginProgress();
    const int h = picture.Height();
    switch (picture.ImageFormat()) {
        case ifBlackWhite:
        case ifGray16:
        case ifGray256: {
            // The stride can be negative when rows are stored bottom-up, so its absolute value
            // gives the row's length, padding included. Inverting whole bytes inverts all pixels
            // packed in them at once: 0x3C becomes 0xC3.
            const size_t bytes = static_cast<size_t>(std::abs(picture.RowStride()));
            ForRows(h, [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    uint8_t* p = picture.ScanLine(y);
                    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(~p[i]);
                }
            });
            break;
        }
        case ifColor16:
        case ifColor256: {
            // The indices stay; the palette's colours are inverted.
            TLogPalette palette = picture.Palette();
            // The loop changes a local palette, which takes effect when SetPalette hands it back.
            for (TPaletteEntry& e : palette) {
                e.peRed = 255 - e.peRed, e.peGreen = 255 - e.peGreen, e.peBlue = 255 - e.peBlue;
            }
            picture.SetPalette(palette);
            // No row is touched here; the loop steps progress through the full height as the other
            // formats do.
            for (int y = 0; y < h; ++y) Progress(y, 0, h - 1);
            break;
        }
        default:
            MapColours(*this, picture,
                       [](uint8_t& r, uint8_t& g, uint8_t& b) { r = 255 - r, g = 255 - g, b = 255 - b; });
            break;
    }
    picture.Changed();
    ReportPercent(100);
}

void TNegativeTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

// --- contrast

void TContrastTransform::SetAmount(int amount) {
    amount_ = EnsureRange(amount, 0, 100);
}

void TContrastTransform::Apply(TDibGraphic& picture) {
    BeginProgress();
    // The amount 0..100 becomes a strength of 0..20, and the default 5 gives 1. A negative
    // strength bends the curve the other way and lowers contrast.
    X a = X(amount_) / 5;
    if (!Increase) a = -a;
    // Moves l towards or away from a sine S-curve that meets it at 0, 0.5 and 1, so black, middle
    // and white stay put. With a = 1, l = 0.25 has a curve value of about 0.146 and becomes 0.25 -
    // 0.104 / 2, about 0.198; with a = -1 it becomes about 0.302.
    const auto table = LightnessTable(
        [&](float l) { return ((std::sin((X(l) - X(0.5L)) * X(M_PI)) + 1) * X(0.5L) - l) * a * X(0.5L) + l; });
    ApplyLightness(*this, picture, table);
    picture.Changed();
    ReportPercent(100);
}

void TContrastTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

// --- brightness

void TBrightnessTransform::SetAmount(double amount) {
    amount_ = EnsureRange(amount, -100.0, 100.0);
}

void TBrightnessTransform::Apply(TDibGraphic& picture) {
    BeginProgress();
    // The shift is -1..1 of the lightness range: the default 5 adds 0.05, while 100 takes all
    // lightness values to 1, which is white.
    const X shift = X(amount_) / 100;
    const auto table = LightnessTable([&](float l) { return X(l) + shift; });
    ApplyLightness(*this, picture, table);
    picture.Changed();
    ReportPercent(100);
}

void TBrightnessTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

// --- gamma

void TGammaTransform::SetGamma(double gamma) {
    gamma_ = EnsureRange(gamma, 0.1, 7.0);
}

void TGammaTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    // Entry 0 stays 0, so black never changes. The exponent is 1 / gamma, so values above 1
    // brighten: with gamma 2, 64 becomes sqrt(64 / 255) * 255, about 127.7, rounded to 128.
    std::array<uint8_t, 256> table{};
    for (int i = 1; i < 256; ++i)
        table[i] = ClampByte(static_cast<int>(Round(std::pow(X(i) / 255, X(1) / X(gamma_)) * 255)));
    TDibGraphic result;
    // The table is applied in place to result, so a 24-bit source has to be copied into it first.
    if (source.ImageFormat() == ifTrueColor)
        result.Assign(source);
    else
        BgrRowsOf(source, result);  // other formats are read through the pixel reader
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());
    const size_t bytes = size_t(result.Width()) * 3;
    ForRows(result.Height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = result.ScanLine(y);
            // One table serves all three channels, so bytes can be mapped without regard to their
            // colour.
            for (size_t i = 0; i < bytes; ++i) p[i] = table[p[i]];
        }
    });
    dest.SwapImage(result);
    ReportPercent(100);
}

// --- grey

void TConvertToGrayTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    // Weights become whole thousandths so that the pixel loop runs on integers. The defaults give
    // 299, 587 and 114, which add up to 1000 and keep white at 255. The colour (200, 100, 50)
    // gives 59800 + 58700 + 5700 = 124200, and the division truncates to 124.
    const int wr = static_cast<int>(Round(RedWeight * 1000)), wg = static_cast<int>(Round(GreenWeight * 1000)),
              wb = static_cast<int>(Round(BlueWeight * 1000));
    TDibGraphic scratch;
    const TBgrView in = BgrRowsOf(source, scratch);
    TDibGraphic result;
    result.NewImage(source.Width(), source.Height(), ImageFormat);
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());
    const int w = source.Width();
    // Negative weights could give a negative sum: clamp to 0 as well as to 255.
    auto grey = [&](const uint8_t* p) { return ClampByte((p[2] * wr + p[1] * wg + p[0] * wb) / 1000); };
    if (ImageFormat == ifTrueColor) {
        ForRows(source.Height(), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint8_t* s = in.Row(y);
                uint8_t* d = result.ScanLine(y);
                for (int x = 0; x < w; ++x, s += 3, d += 3) d[0] = d[1] = d[2] = grey(s);
            }
        });
    } else {
        // Formats other than 24-bit are written through SetPixelColor, one row after another, with
        // the grey repeated in all three channels: 124 is passed as 0x7C7C7C.
        for (int y = 0; y < source.Height(); ++y) {
            const uint8_t* s = in.Row(y);
            for (int x = 0; x < w; ++x, s += 3) {
                const uint32_t v = grey(s);
                result.SetPixelColor(x, y, v | (v << 8) | (v << 16));
            }
            Progress(y, 0, source.Height() - 1);
        }
    }
    dest.SwapImage(result);
    ReportPercent(100);
}

}  // namespace vx
