/*
 * Scales a picture in place to a requested size. FitSize works out the target from the request and
 * the picture's proportions, then FitResize checks that size and runs the resize transform with
 * it.
 */
#include "imaging/detail/fit_resize.h"

#include "platform/rtl/numeric.h"

namespace vx::detail {

namespace {
// The long double parameters keep a / b from being an integer division: 300, 400, 200 gives 0.75 *
// 200 = 150.
int RoundRatio(long double a, long double b, long double c) {
    return static_cast<int>(Round(a / b * c));
}
}  // namespace

void FitSize(const TFitRequest& r, int pw, int ph, int& tw, int& th) {
    TFitSide side = r.Side;
    bool proportional = r.Proportional;
    if (!proportional && r.MaintainRatio) {
        proportional = true;
        side = pw > ph ? TFitSide::Width : TFitSide::Height;
    }
    if (!proportional) {
        tw = r.Width;
        th = r.Height;
        return;
    }
    switch (side) {
        case TFitSide::Auto:
            // Auto fits the longer side only and does not check the other: 400 x 300 into 200 x
            // 100 gives 200 x 150.
            if (pw > ph) {
                tw = r.Width;
                th = RoundRatio(ph, pw, r.Width);
            } else {
                tw = RoundRatio(pw, ph, r.Height);
                th = r.Height;
            }
            break;
        case TFitSide::Width:
            tw = r.Width;
            th = RoundRatio(ph, pw, r.Width);
            // Too tall for the box, so the height decides instead: 400 x 300 into 200 x 100 first
            // gives 200 x 150, then 133 x 100.
            if (r.MaintainRatio && th > r.Height) {
                th = r.Height;
                tw = RoundRatio(pw, ph, r.Height);
            }
            break;
        case TFitSide::Height:
            th = r.Height;
            tw = static_cast<int>(Round(static_cast<long double>(pw) * r.Height / ph));
            if (r.MaintainRatio && tw > r.Width) {
                tw = r.Width;
                th = RoundRatio(ph, pw, r.Width);
            }
            break;
    }
}

void FitResize(TDibGraphic& picture, const TFitRequest& request) {
    // The Empty test also keeps zero sizes out of FitSize's divisions.
    if (picture.Empty() || (request.Width == 0 && request.Height == 0)) return;
    int tw = 0, th = 0;
    FitSize(request, picture.Width(), picture.Height(), tw, th);
    if (tw == picture.Width() && th == picture.Height() && !request.Interpolated) return;
    // Signs are tested first because the casts would hide them: -1 x -1 multiplies to 1 in
    // uint64_t.
    if (tw < 0 || th < 0 || static_cast<uint64_t>(tw) * static_cast<uint64_t>(th) > MaxPicturePixels())
        throw EEnvisionError("The resized picture would be too large.");
    TResizeTransform resize;
    resize.Width = tw;
    resize.Height = th;
    resize.Interpolate = request.Interpolated;
    resize.Filter = request.Filter;
    resize.Apply(picture);
}

}  // namespace vx::detail
