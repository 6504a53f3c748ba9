/*
 * Changes pixels by a red threshold, a two-pass triangle blur or random noise. Each Apply builds
 * its result in a separate work bitmap and hands it over through TakeResult at the end, so an
 * exception on the way leaves the picture as it was. The ApplyOnDest methods copy the source into
 * dest and run Apply there.
 */
#include "imaging/filter_transforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/detail/work_bitmap.h"
#include "platform/rtl/numeric.h"

namespace vx {

// ---- mask ----

void TMaskTransform::Apply(TDibGraphic& picture) {
    // Checked before Empty, so an empty picture in another format raises too.
    if (picture.ImageFormat() != ifTrueColor) throw Exception("Masking only works for 24-bit bitmaps");
    if (picture.Empty()) return;
    BeginProgress();
    TDibGraphic work;
    work.Assign(picture);
    const int w = work.Width();
    const uint8_t threshold = Threshold;
    ForRows(work.Height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = work.ScanLine(y);
            // The comparison is strict and looks at red alone: with Threshold 25, red 25 stays and
            // red 26 turns the pixel white. A Threshold of 255 changes nothing.
            for (int x = 0; x < w; ++x, p += 3)
                if (p[2] > threshold) p[0] = p[1] = p[2] = 255;
        }
    });
    ReportPercent(100);
    detail::TakeResult(picture, work);
}

void TMaskTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    // Apply would raise as well, but only after dest had been overwritten.
    if (source.ImageFormat() != ifTrueColor) throw Exception("Masking only works for 24-bit bitmaps");
    dest.Assign(source);
    Apply(dest);
}

// ---- blur ----

std::vector<float> BlurKernel(double radius) {
    if (!std::isfinite(radius)) throw EEnvisionError("Invalid blur radius");
    radius = std::max(radius, 0.0);
    // Radii come scaled from model files: refuse a huge one before it becomes an integer.
    if (radius > kMaxBlurKernel) throw EEnvisionError("Blur radius too large");
    const float r = static_cast<float>(radius) + 1.0f;
    int n = static_cast<int>(Trunc(r));
    // A whole r would give both end weights r - n = 0, so they are dropped. Radius 2 gives r = 3
    // and n = 2, with weights 1, 2, 3, 2, 1 over 9; radius 0 leaves the single weight 1.
    if (static_cast<float>(n) == r) --n;
    // Radius 1000 gives n = 1000 and 2001 weights, which still passes; 1000.5 gives n = 1001 and
    // 2003 weights, which is refused.
    if (2 * n + 1 > kMaxBlurKernel) throw EEnvisionError("Blur radius too large");
    std::vector<float> weights(static_cast<size_t>(2 * n + 1));
    float sum = 0.0f;
    for (int i = -n; i <= n; ++i) {
        weights[static_cast<size_t>(i + n)] = r - static_cast<float>(std::abs(i));
        sum += weights[static_cast<size_t>(i + n)];
    }
    // With a sum of 1, an area of one colour keeps its brightness.
    for (float& weight : weights) weight /= sum;
    return weights;
}

void TGaussianBlurTransform::Apply(TDibGraphic& picture) {
    if (picture.ImageFormat() != ifTrueColor) throw Exception("GBlur only works for 24-bit bitmaps");
    // Built before the Empty test, so a bad radius raises even when there is nothing to blur.
    const std::vector<float> k = BlurKernel(Radius);
    if (picture.Empty()) return;
    BeginProgress();
    const int w = picture.Width(), h = picture.Height();
    const int n = static_cast<int>(k.size() / 2);
    TDibGraphic work;
    work.Assign(picture);
    // Three singles per pixel between the passes.
    std::vector<float> between(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    auto at = [&](int x, int y) { return between.data() + (static_cast<size_t>(y) * w + x) * 3; };
    ForRows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                float* d = at(x, y);
                if (!HorizontalPass) {
                    for (int c = 0; c < 3; ++c) d[c] = row[3 * x + c];
                    continue;
                }
                float s[3] = {0.0f, 0.0f, 0.0f};
                for (int i = -n; i <= n; ++i) {
                    // Beyond the border the edge pixel repeats, so the weights still add up to 1:
                    // at x = 0 with n = 2 the columns read are 0, 0, 0, 1, 2.
                    const int sx = std::clamp(x + i, 0, w - 1);
                    const float weight = k[static_cast<size_t>(i + n)];
                    for (int c = 0; c < 3; ++c) s[c] += weight * static_cast<float>(row[3 * sx + c]);
                }
                for (int c = 0; c < 3; ++c) d[c] = s[c];
            }
        }
    });
    // This pass reads up to n rows above and below its own, so it cannot be joined with the first
    // loop: those rows must already be complete.
    ForRows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* out = work.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                float s[3] = {0.0f, 0.0f, 0.0f};
                if (!VerticalPass) {
                    const float* v = at(x, y);
                    for (int c = 0; c < 3; ++c) s[c] = v[c];
                } else {
                    for (int i = -n; i <= n; ++i) {
                        const float* v = at(x, std::clamp(y + i, 0, h - 1));
                        const float weight = k[static_cast<size_t>(i + n)];
                        for (int c = 0; c < 3; ++c) s[c] += weight * v[c];
                    }
                }
                for (int c = 0; c < 3; ++c) out[3 * x + c] = RoundToByte(s[c]);
            }
        }
    });
    ReportPercent(100);
    detail::TakeResult(picture, work);
}

void TGaussianBlurTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    if (source.ImageFormat() != ifTrueColor) throw Exception("GBlur only works for 24-bit bitmaps");
    dest.Assign(source);
    Apply(dest);
}

// ---- noise ----

int TNoiseTransform::Random(int n) {
    // The distribution needs a range that is not empty; returning early also draws no number from
    // the generator.
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
}

void TNoiseTransform::Apply(TDibGraphic& picture) {
    if (picture.Empty()) return;
    BeginProgress();
    TDibGraphic work;
    detail::MakeTrueColorCopy(picture, work);
    const int w = work.Width(), h = work.Height();
    const int amount = Amount, half = Amount / 2;
    // Serial: the sequence of random numbers follows the pixels in order.
    for (int y = 0; y < h; ++y) {
        uint8_t* p = work.ScanLine(y);
        // Amount 100 shifts a channel by -50 to 49, and the sum is limited afterwards: 250 + 99 -
        // 50 = 299 becomes 255. Amounts 0 and 1 change nothing.
        for (int x = 0; x < w * 3; ++x) p[x] = ClampByte(p[x] + Random(amount) - half);
        Progress(y, 0, h - 1);
    }
    ReportPercent(100);
    detail::TakeResult(picture, work);
}

void TNoiseTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

}  // namespace vx
