#pragma once
// The contract of every picture transform: apply to a picture in place or into a destination, reporting
// progress 0..100 through an event on the caller's thread.
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/resample.h"
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TImageTransform {
public:
    using TProgressEvent = std::function<void(TImageTransform& sender, int percent)>;

    virtual ~TImageTransform() = default;

    // Transforms the picture in place; it is left unchanged when the transform fails.
    virtual void Apply(TDibGraphic& picture);
    // Writes the result into Dest; Source stays unchanged.
    virtual void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest);
    virtual std::string ClassName() const { return "TImageTransform"; }

    TProgressEvent OnProgress;

    // Reports (current - minimum) * 100 div (maximum - minimum), clamped to 0..100, unless it equals the
    // last percent reported.
    void Progress(int64_t current, int64_t minimum, int64_t maximum);
    // Forgets the last percent and reports 0: the start of every application.
    void BeginProgress();
    void ReportPercent(int percent);
    // Runs body(y0, y1) over rows [0, rows) in batches on the pool (bodies must be independent per row), and
    // after each batch reports its rows on the caller's thread: Progress(row, 0, rows - 1).
    void ForRows(int rows, const std::function<void(int y0, int y1)>& body);

protected:
    uint8_t lastPercent_ = 0;  // 255: nothing reported yet
};

// A 24-bit view of a picture's rows; palette and 32-bit pictures are first converted into `scratch`
// through the pixel reader.
TBgrView BgrRowsOf(const TDibGraphic& picture, TDibGraphic& scratch);

}  // namespace vx
