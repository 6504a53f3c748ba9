/*
 * Breaks caption lines to a given width and works out the rectangle a caption occupies on a
 * picture. SplitCaptionLine cuts a line into pieces with the blanks between them, and
 * WrapCaptionLines joins as many pieces as fit and moves the rest to a new line. LayoutCaptionText
 * does no wrapping, so lines that need it have to be wrapped beforehand. Text sizes come from the
 * caller's TCaptionMeasure.
 */
#include "imaging/caption_text.h"

#include <cstdint>
#include <limits>

#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/numeric.h"

namespace vx {

// Blanks and commas end a piece, except inside double quotes; the comma stays with the text before
// it. The line one, two "a b" gives the pieces one, then two, then "a b" with its quotes, the
// first keeping its comma. An unclosed quote holds the rest of the line together.
std::vector<TCaptionPiece> SplitCaptionLine(const std::string& line) {
    std::vector<TCaptionPiece> pieces;
    size_t i = 0;
    const size_t n = line.size();
    // Leading blanks stay with the first piece: nothing typed is dropped unless a break falls there.
    std::string current;
    while (i < n && line[i] == ' ') current += line[i++];
    bool quoted = false;
    auto finish = [&](std::string gap) {
        pieces.push_back({std::move(current), std::move(gap)});
        // A moved-from string has unspecified content, so it is cleared before the next piece is
        // collected.
        current.clear();
    };
    while (i < n) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            current += c;
            ++i;
            continue;
        }
        if (!quoted && (c == ' ' || c == ',')) {
            if (c == ',') current += line[i++];
            std::string gap;
            while (i < n && line[i] == ' ') gap += line[i++];
            if (i == n) {  // trailing blanks stay with the last piece
                current += gap;
                break;
            }
            if (current.empty() && !pieces.empty()) {
                pieces.back().Gap += gap;
                continue;
            }
            finish(std::move(gap));
            continue;
        }
        current += c;
        ++i;
    }
    // An empty line still yields one empty piece, so the result is never empty.
    if (!current.empty() || pieces.empty()) finish("");
    return pieces;
}

namespace {
struct TRect64 {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Gaps are put back between the pieces, but the one after the last piece is left out.
std::string Join(const std::vector<TCaptionPiece>& pieces, size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to; ++k) {
        s += pieces[k].Text;
        if (k + 1 < to) s += pieces[k].Gap;
    }
    return s;
}
}  // namespace

void WrapCaptionLines(std::vector<std::string>& lines, int available, TCaptionMeasure& measure) {
    // If not even one letter fits, no line is touched.
    if (measure.TextWidth("X") > available) return;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (measure.TextWidth(lines[i]) <= available) continue;
        const std::vector<TCaptionPiece> pieces = SplitCaptionLine(lines[i]);
        const size_t c = pieces.size();
        size_t k = 0;
        std::string first;
        // At least one piece is taken, even if it is too wide by itself, so the remainder always
        // gets shorter. The last piece is never taken, because the whole line was already found
        // too wide.
        while (c > 0 && k < c - 1) {
            if (k > 0) first += pieces[k - 1].Gap;
            first += pieces[k].Text;
            ++k;
            if (k == c - 1 || measure.TextWidth(first + pieces[k].Text) > available) break;
        }
        const std::string rest = Join(pieces, k, c);
        if (first.empty()) {
            lines[i] = rest;
            return;
        }
        lines[i] = first;
        // The rest becomes the next line, so the loop measures it in turn and breaks it again if
        // needed. The gap at the break belongs to neither line.
        if (!rest.empty()) lines.insert(lines.begin() + static_cast<ptrdiff_t>(i) + 1, rest);
    }
}

TRect LayoutCaptionText(const std::vector<std::string>& lines, const TCaptionLayout& l, TCaptionMeasure& measure) {
    TRect64 r;
    if (l.Position > olLowerCentered) return TRect{};
    // Worked out wide: many lines of a large font would overflow, and are refused below.
    const int64_t n = static_cast<int64_t>(lines.size());
    // Every line counts with the height of an X, so empty lines take up room too.
    const int64_t th = measure.TextHeight("X");
    int64_t wmax = 0;
    for (const std::string& line : lines) {
        const int64_t w = measure.TextWidth(line);
        if (w > wmax) wmax = w + (l.ZeroSpacing ? static_cast<int64_t>(Round(w * 2 / 100.0)) : 0);
    }
    const int64_t m = l.Margin;
    switch (l.Position) {
        case olUpperLeft:
        case olUpperRight:
        case olUpperCentered:
            r.Top = l.OffsetY;
            r.Bottom = r.Top + n * th + m;
            break;
        case olLowerLeft:
        case olLowerRight:
        case olLowerCentered:
            r.Bottom = l.H - l.OffsetY;
            r.Top = r.Bottom - n * th - m;
            break;
        case olCentered:
            // The margin is added once, before the text: with H = 100, two lines of 10, offset 3
            // and margin 5, the top is 40 + 3 - 5 = 38 and the bottom 63.
            r.Top = (l.H - n * th) / 2 + l.OffsetY - m;
            r.Bottom = r.Top + n * th + m;
            break;
    }
    switch (l.Position) {
        case olUpperLeft:
        case olLowerLeft:
            r.Left = l.OffsetX;
            r.Right = r.Left + wmax + m;
            break;
        case olUpperRight:
        case olLowerRight:
            r.Right = l.W - l.OffsetX;
            r.Left = r.Right - wmax - m;
            break;
        // The three centred positions share this horizontal rule, in which OffsetX shifts the text
        // from the middle.
        default:
            r.Left = (l.W - wmax) / 2 + l.OffsetX - m;
            r.Right = r.Left + wmax + m;
            break;
    }
    // Width and height are tested as well as the edges, since two edges that each fit in 32 bits
    // can lie further apart than that. The test has to precede the narrowing casts.
    for (int64_t v : {r.Left, r.Top, r.Right, r.Bottom, r.Right - r.Left, r.Bottom - r.Top})
        if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
            throw EEnvisionError("The caption is too large to be drawn on this picture.");
    return Rect(static_cast<int>(r.Left), static_cast<int>(r.Top), static_cast<int>(r.Right),
                static_cast<int>(r.Bottom));
}

}  // namespace vx
