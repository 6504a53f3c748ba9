#pragma once
// The text steps of a caption that need no picture: breaking lines to a width and laying the lines out
// into the caption's rectangle. Both measure through TCaptionMeasure, a canvas by default.
#include <string>
#include <vector>

#include "imaging/directions.h"
#include "platform/graphics/canvas.h"

namespace vx {

class TCaptionMeasure {
public:
    virtual ~TCaptionMeasure() = default;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
};

class TCanvasMeasure : public TCaptionMeasure {
public:
    explicit TCanvasMeasure(TCanvas& canvas) : canvas_(canvas) {}
    int TextWidth(const std::string& text) override { return canvas_.TextWidth(text); }
    int TextHeight(const std::string& text) override { return canvas_.TextHeight(text); }

private:
    TCanvas& canvas_;
};

// A line's break points: pieces of the line, each followed by the blanks that separate it from the next.
// A line breaks at a run of blanks or after a comma, never inside a double-quoted run.
struct TCaptionPiece {
    std::string Text;
    std::string Gap;  // the blanks after it ("" after a comma without one, and after the last piece)
};
std::vector<TCaptionPiece> SplitCaptionLine(const std::string& line);

// Breaks every line wider than Available into lines that are pieces of it as typed; only the blanks at a
// break go. Nothing is wrapped when "X" alone is wider; a single over-wide piece ends the wrapping.
void WrapCaptionLines(std::vector<std::string>& lines, int available, TCaptionMeasure& measure);

struct TCaptionLayout {
    int W = 0, H = 0;     // target size
    int Margin = 0;       // CaptionCornerRadius
    int OffsetX = 0, OffsetY = 0;
    bool ZeroSpacing = false;
    TOffSetLocation Position = olUpperRight;
};
// The caption rectangle on the target; an unknown anchor gives an empty rectangle.
TRect LayoutCaptionText(const std::vector<std::string>& lines, const TCaptionLayout& layout,
                        TCaptionMeasure& measure);

}  // namespace vx
