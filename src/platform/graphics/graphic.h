#pragma once
// The abstract picture of the class library: size, emptiness, streaming, assignment, drawing and the
// progress report. TDibGraphic (dib_graphic.h) is the pixel container; format classes and the JPEG
// picture class derive from one of the two.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace vx {

VX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// A rectangle as the platform has it: Right and Bottom are exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
constexpr TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

struct TPoint {
    int X = 0, Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// TColor: $00BBGGRR. clNone means no colour.
using TColor = int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// A frame or caption colour that takes its value from the picture (its dominant or contrast colour).
constexpr TColor clAutoColor = 0xFEFDFA;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clLime = 0x00FF00, clBlue = 0xFF0000;
constexpr TColor RGB(int r, int g, int b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }
constexpr int GetRValue(TColor c) { return c & 255; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 255; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 255; }
// The picture container's packed colour is $00RRGGBB (blue in the lowest byte, as a 24-bit pixel).
constexpr uint32_t ColorToPacked(TColor c) {
    return static_cast<uint32_t>(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
}
constexpr TColor PackedToColor(uint32_t p) { return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255); }

enum class TProgressStage { psStarting, psRunning, psEnding };

class TGraphic;
class TCanvas;

// sender, stage, percent 0..100, redraw, rectangle, message.
using TProgressEvent =
    std::function<void(TGraphic& sender, TProgressStage stage, int percent, bool redraw, const TRect& rect,
                       const std::string& message)>;

class TGraphic {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;

    virtual std::string ClassName() const { return "TGraphic"; }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    // Through a TFileStream; saving replaces the file atomically.
    virtual void LoadFromFile(const std::string& path);
    virtual void SaveToFile(const std::string& path);

    // Dest.Assign(Source): a class that does not know the source asks Source.AssignTo(Dest); when neither
    // knows the other, EConvertError "Cannot assign a <source> to a <dest>". Lazy decoders keep their
    // decoded cache mutable, since the source of an assignment is const.
    virtual void Assign(const TGraphic& source);
    // Returns false when this class cannot fill dest.
    virtual bool AssignTo(TGraphic& dest) const;

    // Draws the picture stretched into rect. The base converts to a pixel container and stretches it.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const;

    // Whether the graphic is drawn with a colour key (its transparent colour).
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool on) { transparent_ = on; }

    TProgressEvent OnProgress;
    std::function<void(TGraphic& sender)> OnChange;

    // Calls OnProgress when assigned.
    void Progress(TProgressStage stage, int percent, bool redraw, const TRect& rect, const std::string& message);
    // Calls OnChange when assigned.
    virtual void Changed();

private:
    bool transparent_ = false;
};

}  // namespace vx
