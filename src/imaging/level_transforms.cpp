/*
 * Changes the colours of a picture channel by channel and puts the result in place of the
 * original. Automatic contrast measures the picture first and then maps a 24-bit copy through one
 * table per channel. Sepia and colour balance read their settings from a level list, prepare
 * factors or tables once, and leave the pixel loop to MapIntoNew. Pixels are handled as three
 * bytes in the order blue, green, red. ApplyOnDest first copies the source into the destination
 * and then works on that copy, so the source is not changed.
 */
#include "imaging/level_transforms.h"

#include <algorithm>
#include <cmath>

#include "imaging/detail/work_bitmap.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// The list comes from Construct and so is released with FreeObject, through the deleter of
// TLevelList. Without arguments the list stays empty and FindLevel returns null for each colour.
TLevelList NewLevelList(std::initializer_list<std::pair<TAutoLevelColor, int>> levels) {
    TLevelList list(Construct<TAutoLevelColorValues>(nullptr));
    for (const auto& [color, level] : levels) SetLevel(list.get(), color, level);
    return list;
}

// A new 24-bit picture of the source's size and resolution, each pixel mapped from the source's.
template <typename Map>
void MapIntoNew(TImageTransform& t, TDibGraphic& picture, const Map& map) {
    if (picture.Empty()) return;
    t.BeginProgress();
    // Declared before the view so that it outlives it; the view may refer to rows held here.
    TDibGraphic scratch;
    const TBgrView in = BgrRowsOf(picture, scratch);
    TDibGraphic result;
    result.NewImage(picture.Width(), picture.Height(), ifTrueColor);
    result.SetPelsPerMeter(picture.XPelsPerMeter(), picture.YPelsPerMeter());
    const int w = picture.Width();
    t.ForRows(picture.Height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = in.Row(y);
            uint8_t* d = result.ScanLine(y);
            for (int x = 0; x < w; ++x, s += 3, d += 3) map(s, d);
        }
    });
    t.ReportPercent(100);
    // The picture takes the result only after all rows are mapped.
    detail::TakeResult(picture, result);
}

}  // namespace

void detail::LevelListDeleter::operator()(TAutoLevelColorValues* list) const {
    FreeObject(list);
}

// With value 100, a percent of 20 gives 120 and -20 gives 80; 0 changes nothing. With percent 100
// a value of 200 would become 400 and is limited to 255.
double AdjustByPercent(int percent, double value) {
    if (percent >= 1)
        value = value + value / 100 * percent;
    else if (percent < 0)
        value = value - value / 100 * std::abs(percent);
    return std::clamp(value, 0.0, 255.0);
}

// ---- automatic contrast ----

void TAutoContrastTransform::Apply(TDibGraphic& picture) {
    if (picture.Empty()) return;
    BeginProgress();
    TDibGraphic work;
    detail::MakeTrueColorCopy(picture, work);
    const int w = work.Width(), h = work.Height();
    // The limits start at the opposite ends, so the first pixel sets both of them for each
    // channel.
    std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = work.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3)
            for (int c = 0; c < 3; ++c) lo[c] = std::min<int>(lo[c], p[c]), hi[c] = std::max<int>(hi[c], p[c]);
        Progress(y, 0, h - 1);
    }
    std::array<std::array<uint8_t, 256>, 3> table{};
    // With lo 50 and hi 200, the value 125 becomes 75 * 255 / 150 = 127 in integer arithmetic, 50
    // becomes 0 and 200 becomes 255. The test for a flat channel also keeps the division from a
    // zero divisor.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            table[c][v] = v == 0 ? 0 : lo[c] == hi[c] ? 255 : ClampByte((v - lo[c]) * 255 / (hi[c] - lo[c]));
    ForRows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = work.ScanLine(y);
            for (int x = 0; x < w; ++x, p += 3)
                for (int c = 0; c < 3; ++c) p[c] = table[c][p[c]];
        }
    });
    ReportPercent(100);
    detail::TakeResult(picture, work);
}

void TAutoContrastTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

// ---- automatic levels (Apply in auto_level_transform.cpp) ----

TAutoLevelTransform::TAutoLevelTransform() : colors_(NewLevelList({})) {}

void TAutoLevelTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

// ---- sepia ----

TSephiaTransform::TSephiaTransform() : levels_(NewLevelList({{alcRed, 120}, {alcGreen, 100}, {alcBlue, 70}})) {}

void TSephiaTransform::Apply(TDibGraphic& picture) {
    // A level is a percentage of the grey value, so 120 gives 1.2. A colour missing from the list
    // gets 1.0 and keeps the plain grey.
    auto factor = [&](TAutoLevelColor c) {
        const TAutoLevelColorValue* item = FindLevel(levels_.get(), c);
        return item ? item->Level / 100.0 : 1.0;
    };
    const double kr = factor(alcRed), kg = factor(alcGreen), kb = factor(alcBlue);
    // The weights become whole thousandths, so the pixel loop forms grey with integers; 0.299
    // becomes 299.
    const int64_t wr = Round(RedWeight * 1000), wg = Round(GreenWeight * 1000), wb = Round(BlueWeight * 1000);
    // Limited at both ends: negative levels or weights would otherwise wrap.
    MapIntoNew(*this, picture, [&](const uint8_t* s, uint8_t* d) {
        // Red 200, green 100 and blue 50 with the default weights give (59800 + 58700 + 5700) /
        // 1000 = 124, which the default red level raises to 148.8 before rounding.
        const int64_t grey = std::clamp<int64_t>((s[2] * wr + s[1] * wg + s[0] * wb) / 1000, 0, 255);
        d[2] = RoundToByte(grey * kr);
        d[1] = RoundToByte(grey * kg);
        d[0] = RoundToByte(grey * kb);
    });
}

void TSephiaTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

// ---- colour balance ----

TColorBalanceTransform::TColorBalanceTransform()
    : levels_(NewLevelList({{alcRed, 100}, {alcGreen, 100}, {alcBlue, 100}})) {}

void TColorBalanceTransform::Apply(TDibGraphic& picture) {
    // A colour missing from the list counts as 0, which leaves its channel unchanged.
    auto level = [&](TAutoLevelColor c) {
        const TAutoLevelColorValue* item = FindLevel(levels_.get(), c);
        return item ? item->Level : 0;
    };
    const int red = level(alcRed), green = level(alcGreen), blue = level(alcBlue);
    // With nothing to change the picture is left untouched, so it is not turned into a 24-bit one
    // either.
    if (red == 0 && green == 0 && blue == 0) return;
    std::array<std::array<uint8_t, 256>, 3> table{};  // blue, green, red
    for (int v = 0; v < 256; ++v) {
        // AdjustByPercent has already limited the value to 0..255, so the cast to a byte loses
        // nothing but the fraction.
        table[0][v] = static_cast<uint8_t>(Trunc(AdjustByPercent(blue, v)));
        table[1][v] = static_cast<uint8_t>(Trunc(AdjustByPercent(green, v)));
        table[2][v] = static_cast<uint8_t>(Trunc(AdjustByPercent(red, v)));
    }
    MapIntoNew(*this, picture, [&](const uint8_t* s, uint8_t* d) {
        for (int c = 0; c < 3; ++c) d[c] = table[c][s[c]];
    });
}

void TColorBalanceTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

}  // namespace vx
