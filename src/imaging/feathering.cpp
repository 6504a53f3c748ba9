#include "imaging/feathering.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "imaging/resize_transform.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/parallel_for.h"

namespace vx {

namespace {
std::atomic<bool> gPlainPath{false};
}  // namespace

void SetFeatheringPlainPath(bool plain) {
    gPlainPath = plain;
}
bool FeatheringPlainPath() {
    return gPlainPath;
}

namespace {

void Fill(TDibGraphic& picture, TColor color) {
    if (picture.Empty()) return;
    const uint8_t bgr[3] = {uint8_t(GetBValue(color)), uint8_t(GetGValue(color)), uint8_t(GetRValue(color))};
    uint8_t* first = picture.ScanLine(0);
    for (int x = 0; x < picture.Width(); ++x) first[3 * x] = bgr[0], first[3 * x + 1] = bgr[1], first[3 * x + 2] = bgr[2];
    for (int y = 1; y < picture.Height(); ++y) std::memcpy(picture.ScanLine(y), first, size_t(picture.Width()) * 3);
}

TDibGraphic TrueColorCopy(const TGraphic& source) {
    TDibGraphic copy;
    copy.Assign(source);
    copy.ConvertTo(ifTrueColor);
    return copy;
}

// Copies `picture` onto `target` at (x, y), clipped.
void DrawAt(TDibGraphic& target, const TDibGraphic& picture, int x, int y) {
    const int x0 = std::max(0, x), x1 = std::min(target.Width(), x + picture.Width());
    for (int row = std::max(0, y); row < std::min(target.Height(), y + picture.Height()); ++row)
        if (x1 > x0)
            std::memcpy(target.ScanLine(row) + size_t(x0) * 3, picture.ScanLine(row - y) + size_t(x0 - x) * 3,
                        size_t(x1 - x0) * 3);
}

}  // namespace

void TFeathering::Execute(const TGraphic& source, TDibGraphic* target, int size, TColor backColor, TColor shadowColor,
                          TWindDirection direction, TShadowPosition position, bool grow) {
    if (!target) return;
    TColor c1 = shadowColor, c2 = backColor;
    if (position == spInner) std::swap(c1, c2);
    // First: Source may be Target. A 24-bit target that is its own source hands its pixels over.
    TDibGraphic p;
    if (&source == target && target->ImageFormat() == ifTrueColor && !FeatheringPlainPath())
        p.SwapImage(*target);
    else
        p = TrueColorCopy(source);
    const int w = p.Width(), h = p.Height();
    const bool diagonal = direction == wdNE || direction == wdSE || direction == wdSW || direction == wdNW;
    // A shadow wider than the picture is absurd and would make the work and the enlarged picture grow
    // without bound; without Grow the picture must keep at least one pixel each way.
    int s = std::clamp(size, 0, std::max(w, h));
    if (position == spOuter && !grow) s = std::min(s, std::max(0, (std::min(w, h) - 1) / (diagonal ? 1 : 2)));

    const int extra = position == spOuter ? (diagonal ? s : 2 * s) : 0;
    if (position == spOuter && grow)
        target->NewImage(w + extra, h + extra, ifTrueColor);
    else
        target->NewImage(w, h, ifTrueColor);
    if (position == spOuter) {
        if (!grow && extra > 0) {
            TResizeTransform resize;
            resize.Width = w - extra, resize.Height = h - extra;
            resize.Apply(p);
        }
    }
    Fill(*target, c1);
    const int tw = target->Width(), th = target->Height();

    TRect corners;
    if (diagonal) {
        if (position == spOuter)
            corners = Rect(s, s, p.Width(), p.Height());
        else if (direction == wdNE)
            corners = Rect(s, 0, tw, th - s);
        else if (direction == wdSE)
            corners = Rect(s, s, tw, th);
        else if (direction == wdSW)
            corners = Rect(0, s, tw - s, th);
        else
            corners = Rect(0, 0, tw - s, th - s);
    } else {
        if (position == spOuter || direction == wdCenter)
            corners = Rect(s, s, tw - s, th - s);
        else if (direction == wdN)
            corners = Rect(0, 0, tw, th - s);
        else if (direction == wdE)
            corners = Rect(s, 0, tw, th);
        else if (direction == wdS)
            corners = Rect(0, s, tw, th);
        else
            corners = Rect(0, 0, tw - s, th);
    }
    const TColor nodeColor = 0xFFFFFF - c1;
    const TPoint first{corners.Left, corners.Top}, second{corners.Right, corners.Bottom};
    std::unique_ptr<TVectorGraphicsNode> node;
    if (diagonal) {
        auto round = std::make_unique<TRoundRectangleNode>(nodeColor, TPenStyle::psSolid, 1, first, second);
        round->Radius = std::min<int>(static_cast<int>(Round((p.Width() + p.Height()) / 2.0 * 0.05)), s);
        node = std::move(round);
    } else {
        node = std::make_unique<TRectangleNode>(nodeColor, TPenStyle::psSolid, 1, first, second);
    }

    int x = 0, y = 0;
    if (position == spOuter) {
        switch (direction) {
            case wdCenter:
                x = s, y = s;
                break;
            case wdN:
                x = s, y = 2 * s;
                break;
            case wdE:
                x = 0, y = s;
                break;
            case wdS:
                x = s, y = 0;
                break;
            case wdW:
                x = 2 * s, y = s;
                break;
            case wdNE:
                x = 0, y = s;
                break;
            case wdSE:
                x = 0, y = 0;
                break;
            case wdSW:
                x = s, y = 0;
                break;
            case wdNW:
                x = s, y = s;
                break;
        }
    }
    TVectorGraphicsList list;
    list.Add(node.get());
    if (position == spOuter) {
        // The picture is drawn over its own area next, so the merge leaves that area out.
        const TRect under = Rect(x, y, x + p.Width(), y + p.Height());
        FeatherExcept(list, *target, target, c2, s, false, false, FeatheringPlainPath() ? nullptr : &under);
        DrawAt(*target, p, x, y);
    } else {
        DrawAt(*target, p, x, y);
        Feather(list, *target, target, c2, s, false, false);
    }
    target->Changed();
}

void TFeathering::Feather(TVectorGraphicsList& shapes, const TGraphic& source, TDibGraphic* target, TColor color,
                          int steps, bool smooth, bool invert) {
    FeatherExcept(shapes, source, target, color, steps, smooth, invert, nullptr);
}

void TFeathering::FeatherExcept(TVectorGraphicsList& shapes, const TGraphic& source, TDibGraphic* target, TColor color,
                                int steps, bool smooth, bool invert, const TRect* skip) {
    if (!target) return;
    // A 24-bit source is read in place: the merge builds its result apart, so Source may be Target.
    const auto* dib = dynamic_cast<const TDibGraphic*>(&source);
    TDibGraphic copy;
    if (!dib || dib->ImageFormat() != ifTrueColor || FeatheringPlainPath()) {
        copy = TrueColorCopy(source);
        dib = &copy;
    }
    TDibGraphic background, mask;
    BuildBackground(shapes, *dib, nullptr, color, 0, background);
    BuildMask(shapes, *dib, &background, mask, steps, smooth, invert);
    MergeExcept(*dib, background, mask, *target, skip);
}

void TFeathering::BuildBackground(TVectorGraphicsList& shapes, const TDibGraphic& source, const TGraphic* texture,
                                  TColor color, int style, TDibGraphic& bitmap) {
    TBitmap result;
    result.NewImage(source.Width(), source.Height(), ifTrueColor);
    if (!texture || texture->Empty()) style = 0;
    if (style == 1) {
        result.Canvas().TileDraw(Rect(0, 0, result.Width(), result.Height()), *texture);
    } else if (style == 2) {
        result.Canvas().StretchDraw(Rect(0, 0, result.Width(), result.Height()), *texture);
    } else {
        Fill(result, color);
    }
    shapes.Draw(result.Canvas());
    bitmap.SwapImage(result);
}

void TFeathering::BuildMask(TVectorGraphicsList& shapes, const TDibGraphic& source, const TDibGraphic*,
                            TDibGraphic& mask, int steps, bool smooth, bool invert) {
    const int w = source.Width(), h = source.Height();
    TDibGraphic result;
    result.NewImage(w, h, ifTrueColor);  // black
    // Painting step i fills each shape grown by Steps - i in grey MulDiv(255, i, Steps), so a pixel ends up
    // with the grey of the last step whose shapes hold it: the brightest of its greys over all shapes. A
    // shape's grown outlines are nested, so each shape paints only the ring a step adds beyond the next
    // one, keeping the brighter grey: the work is the area plus a mask per step, not Steps times the area.
    auto paint = [&](const TShapeMask& m, uint8_t g) {
        for (int y = 0; y < m.Height(); ++y)
            for (const TShapeMask::Run& run : m.RowRuns(y))
                for (uint8_t *p = result.ScanLine(y) + size_t(run.X0) * 3, *end = p + size_t(run.X1 - run.X0) * 3;
                     p < end; ++p)
                    *p = std::max(*p, g);
    };
    for (int n = 0; n < shapes.Count(); ++n) {
        TVectorGraphicsNode* node = shapes[n];
        if (steps < 1) break;
        TShapeMask outer = node->Shape(w, h, steps - 1);
        for (int i = 1; i <= steps; ++i) {
            const uint8_t g = static_cast<uint8_t>(MulDiv(255, i, steps));
            if (i == steps) {
                paint(outer, g);
                break;
            }
            TShapeMask inner = node->Shape(w, h, steps - i - 1);
            TShapeMask ring = outer;
            ring.Exclude(inner);
            paint(ring, g);
            outer = std::move(inner);
        }
    }
    if (smooth && w > 2 && h > 2) {
        // In place, row by row from the left: smoothed neighbours above and to the left take part.
        for (int y = 1; y < h - 1; ++y) {
            uint8_t* up = result.ScanLine(y - 1);
            uint8_t* mid = result.ScanLine(y);
            uint8_t* down = result.ScanLine(y + 1);
            for (int x = 1; x < w - 1; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += up[3 * (x + dx) + c] + mid[3 * (x + dx) + c] + down[3 * (x + dx) + c];
                    mid[3 * x + c] = static_cast<uint8_t>(sum / 9);
                }
        }
    }
    if (invert)
        for (int y = 0; y < h; ++y) {
            uint8_t* p = result.ScanLine(y);
            for (int x = 0; x < 3 * w; ++x) p[x] = static_cast<uint8_t>(255 - p[x]);
        }
    mask.SwapImage(result);
}

void TFeathering::MergeByMask(const TDibGraphic& a, const TDibGraphic& b, const TDibGraphic& mask,
                              TDibGraphic& target) {
    MergeExcept(a, b, mask, target, nullptr);
}

void TFeathering::MergeExcept(const TDibGraphic& a, const TDibGraphic& b, const TDibGraphic& mask, TDibGraphic& target,
                              const TRect* skip) {
    // 24-bit inputs are read in place; others through a 24-bit copy.
    auto view = [](const TDibGraphic& g, TDibGraphic& scratch) -> const TDibGraphic& {
        if (g.ImageFormat() == ifTrueColor && !FeatheringPlainPath()) return g;
        scratch = TrueColorCopy(g);
        return scratch;
    };
    TDibGraphic sa, sb, sm;
    const TDibGraphic& ca = view(a, sa);
    const TDibGraphic& cb = view(b, sb);
    const TDibGraphic& cm = view(mask, sm);
    const int w = ca.Width(), h = ca.Height();
    // Pixels of the skipped rectangle are left as they come (black): the caller draws over them.
    const int sx0 = skip ? std::clamp(skip->Left, 0, w) : 0, sx1 = skip ? std::clamp(skip->Right, 0, w) : 0;
    const int sy0 = skip ? std::clamp(skip->Top, 0, h) : 0, sy1 = skip ? std::clamp(skip->Bottom, 0, h) : 0;
    // A 24-bit A that is the target itself is merged in place: every pixel reads only its own place.
    const bool inPlace = &ca == &target;
    TDibGraphic result;
    if (!inPlace) result.NewImage(w, h, ifTrueColor);
    TDibGraphic& out = inPlace ? target : result;
    // Where B or the mask does not reach (different sizes), A is kept rather than reading past them.
    parallel_for(
        0, h,
        [&](int64_t lo, int64_t hi) {
            for (int y = int(lo); y < int(hi); ++y) {
                const uint8_t* pa = ca.ScanLine(y);
                uint8_t* pt = out.ScanLine(y);
                const bool skipped = y >= sy0 && y < sy1 && sx1 > sx0;
                // The two spans of the row outside the skipped columns (all of it when none are skipped).
                const int spans[2][2] = {{0, skipped ? sx0 : w}, {skipped ? sx1 : w, w}};
                const bool inB = y < cb.Height() && y < cm.Height();
                const uint8_t* pb = inB ? cb.ScanLine(y) : nullptr;
                const uint8_t* pm = inB ? cm.ScanLine(y) : nullptr;
                const int n = inB ? std::min({w, cb.Width(), cm.Width()}) : 0;
                for (const auto& span : spans) {
                    if (span[1] <= span[0]) continue;
                    if (!inPlace)
                        std::memcpy(pt + size_t(span[0]) * 3, pa + size_t(span[0]) * 3,
                                    size_t(span[1] - span[0]) * 3);
                    for (int x = span[0]; x < std::min(span[1], n); ++x) {
                        const int m = pm[3 * x + 2];
                        if (m == 255) continue;
                        for (int c = 0; c < 3; ++c)
                            pt[3 * x + c] = uint8_t((pa[3 * x + c] * m + pb[3 * x + c] * (255 - m)) / 255);
                    }
                }
            }
        },
        16);
    if (inPlace) return;
    if (a.ImageFormat() != ifTrueColor && IsPaletteFormat(a.ImageFormat()))
        result.ConvertTo(a.ImageFormat(), &a.Palette());
    target.SwapImage(result);
}

}  // namespace vx
