// Shape rasterisation into per-row runs, and region arithmetic on runs.
#include "platform/graphics/shape_mask.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

using Runs = std::vector<TShapeMask::Run>;

// Combines two sorted disjoint run lists by a boolean operation on membership.
template <typename Op>
Runs Combine(const Runs& a, const Runs& b, Op op) {
    std::vector<int> edges;
    edges.reserve((a.size() + b.size()) * 2);
    for (auto& r : a) edges.insert(edges.end(), {r.X0, r.X1});
    for (auto& r : b) edges.insert(edges.end(), {r.X0, r.X1});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    Runs out;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int x0 = edges[k], x1 = edges[k + 1];
        while (ia < a.size() && a[ia].X1 <= x0) ++ia;
        while (ib < b.size() && b[ib].X1 <= x0) ++ib;
        const bool inA = ia < a.size() && a[ia].X0 <= x0;
        const bool inB = ib < b.size() && b[ib].X0 <= x0;
        if (!op(inA, inB)) continue;
        if (!out.empty() && out.back().X1 == x0) out.back().X1 = x1;
        else out.push_back({x0, x1});
    }
    return out;
}

// Half width of an ellipse row: pixels whose centres lie within |x + 0.5 - cx| < hw.
void AddCentredSpan(TShapeMask& m, int y, double cx, double hw) {
    if (!(hw > 0)) return;
    const int x0 = static_cast<int>(std::floor(cx - hw - 0.5)) + 1;
    const int x1 = static_cast<int>(std::ceil(cx + hw - 0.5));
    m.AddRun(y, x0, x1);
}

}  // namespace

TShapeMask::TShapeMask(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), rows_(static_cast<size_t>(height_)) {}

TShapeMask TShapeMask::Full(int width, int height) {
    return Rectangle(width, height, TRect{0, 0, width, height});
}

void TShapeMask::AddRun(int y, int x0, int x1) {
    if (y < 0 || y >= height_) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x0 >= x1) return;
    auto& row = rows_[static_cast<size_t>(y)];
    if (row.empty() || row.back().X1 < x0) {
        row.push_back({x0, x1});
        return;
    }
    row.push_back({x0, x1});
    Normalize(y);
}

void TShapeMask::Normalize(int y) {
    auto& row = rows_[static_cast<size_t>(y)];
    std::sort(row.begin(), row.end(), [](const Run& a, const Run& b) { return a.X0 < b.X0; });
    Runs out;
    for (const Run& r : row) {
        if (!out.empty() && r.X0 <= out.back().X1) out.back().X1 = std::max(out.back().X1, r.X1);
        else out.push_back(r);
    }
    row.swap(out);
}

TShapeMask TShapeMask::Rectangle(int width, int height, const TRect& rect) {
    TShapeMask m(width, height);
    const int l = std::min(rect.Left, rect.Right), r = std::max(rect.Left, rect.Right);
    const int t = std::min(rect.Top, rect.Bottom), b = std::max(rect.Top, rect.Bottom);
    for (int y = std::max(t, 0); y < std::min(b, m.height_); ++y) m.AddRun(y, l, r);
    return m;
}

TShapeMask TShapeMask::Ellipse(int width, int height, const TRect& rect) {
    TShapeMask m(width, height);
    const double l = std::min(rect.Left, rect.Right), r = std::max(rect.Left, rect.Right);
    const double t = std::min(rect.Top, rect.Bottom), b = std::max(rect.Top, rect.Bottom);
    const double a = (r - l) / 2, bb = (b - t) / 2;
    if (a <= 0 || bb <= 0) return m;
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    for (int y = std::max(static_cast<int>(t), 0); y < std::min(static_cast<int>(b), m.height_); ++y) {
        const double dy = (y + 0.5 - cy) / bb;
        if (dy * dy >= 1) continue;
        AddCentredSpan(m, y, cx, a * std::sqrt(1 - dy * dy));
    }
    return m;
}

TShapeMask TShapeMask::RoundRect(int width, int height, const TRect& rect, int cornerWidth, int cornerHeight) {
    TShapeMask m(width, height);
    const int l = std::min(rect.Left, rect.Right), r = std::max(rect.Left, rect.Right);
    const int t = std::min(rect.Top, rect.Bottom), b = std::max(rect.Top, rect.Bottom);
    if (r <= l || b <= t) return m;
    const double rx = std::clamp(cornerWidth, 0, r - l) / 2.0, ry = std::clamp(cornerHeight, 0, b - t) / 2.0;
    if (rx <= 0 || ry <= 0) return Rectangle(width, height, TRect{l, t, r, b});
    const double cx = (l + r) / 2.0;
    const double innerHalf = (r - l) / 2.0 - rx;  // half width of the straight part
    for (int y = std::max(t, 0); y < std::min(b, m.height_); ++y) {
        const double yc = y + 0.5;
        double dy = 0;  // distance into a corner ellipse, vertically
        if (yc < t + ry) dy = (t + ry - yc) / ry;
        else if (yc > b - ry) dy = (yc - (b - ry)) / ry;
        if (dy >= 1) continue;
        AddCentredSpan(m, y, cx, innerHalf + rx * std::sqrt(1 - dy * dy));
    }
    return m;
}

TShapeMask TShapeMask::PolygonF(int width, int height, const std::vector<std::pair<double, double>>& pts,
                                bool winding) {
    TShapeMask m(width, height);
    const size_t n = pts.size();
    if (n < 3) return m;
    double minY = pts[0].second, maxY = pts[0].second;
    for (auto& p : pts) minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(height, static_cast<int>(std::ceil(maxY)));
    std::vector<std::pair<double, int>> xs;  // crossing, direction
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            const auto& p = pts[i];
            const auto& q = pts[(i + 1) % n];
            if (p.second == q.second) continue;
            const bool up = q.second > p.second;
            const double lo = up ? p.second : q.second, hi = up ? q.second : p.second;
            if (yc < lo || yc >= hi) continue;  // half-open, so a vertex is counted once
            const double x = p.first + (yc - p.second) * (q.first - p.first) / (q.second - p.second);
            xs.emplace_back(x, up ? 1 : -1);
        }
        std::sort(xs.begin(), xs.end(), [](auto& a, auto& b) { return a.first < b.first; });
        int count = 0;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            count += winding ? xs[k].second : 1;
            const bool inside = winding ? count != 0 : (count & 1);
            if (!inside) continue;
            // Pixels whose centres lie in [xa, xb).
            const int xa = static_cast<int>(std::ceil(xs[k].first - 0.5));
            const int xb = static_cast<int>(std::ceil(xs[k + 1].first - 0.5));
            m.AddRun(y, xa, xb);
        }
    }
    return m;
}

TShapeMask TShapeMask::Polygon(int width, int height, const std::vector<TPoint>& points, bool winding) {
    std::vector<std::pair<double, double>> pts;
    pts.reserve(points.size());
    for (auto& p : points) pts.emplace_back(p.X, p.Y);
    return PolygonF(width, height, pts, winding);
}

bool TShapeMask::Empty() const {
    for (auto& r : rows_)
        if (!r.empty()) return false;
    return true;
}

bool TShapeMask::Contains(int x, int y) const {
    if (y < 0 || y >= height_) return false;
    for (auto& r : rows_[static_cast<size_t>(y)])
        if (x >= r.X0 && x < r.X1) return true;
    return false;
}

TRect TShapeMask::Bounds() const {
    TRect b{0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < height_; ++y) {
        const auto& row = rows_[static_cast<size_t>(y)];
        if (row.empty()) continue;
        if (!any) b = TRect{row.front().X0, y, row.back().X1, y + 1};
        b.Left = std::min(b.Left, row.front().X0);
        b.Right = std::max(b.Right, row.back().X1);
        b.Bottom = y + 1;
        any = true;
    }
    return b;
}

int64_t TShapeMask::PixelCount() const {
    int64_t n = 0;
    for (auto& row : rows_)
        for (auto& r : row) n += r.X1 - r.X0;
    return n;
}

TShapeMask& TShapeMask::Unite(const TShapeMask& o) {
    for (int y = 0; y < std::min(height_, o.height_); ++y) {
        auto clippedOther = Combine(o.rows_[y], Runs{{0, width_}}, [](bool a, bool b) { return a && b; });
        rows_[y] = Combine(rows_[y], clippedOther, [](bool a, bool b) { return a || b; });
    }
    return *this;
}

TShapeMask& TShapeMask::Intersect(const TShapeMask& o) {
    for (int y = 0; y < height_; ++y) {
        if (y >= o.height_) rows_[y].clear();
        else rows_[y] = Combine(rows_[y], o.rows_[y], [](bool a, bool b) { return a && b; });
    }
    return *this;
}

TShapeMask& TShapeMask::Exclude(const TShapeMask& o) {
    for (int y = 0; y < std::min(height_, o.height_); ++y)
        rows_[y] = Combine(rows_[y], o.rows_[y], [](bool a, bool b) { return a && !b; });
    return *this;
}

TShapeMask& TShapeMask::Xor(const TShapeMask& o) {
    for (int y = 0; y < std::min(height_, o.height_); ++y) {
        auto clippedOther = Combine(o.rows_[y], Runs{{0, width_}}, [](bool a, bool b) { return a && b; });
        rows_[y] = Combine(rows_[y], clippedOther, [](bool a, bool b) { return a != b; });
    }
    return *this;
}

TShapeMask& TShapeMask::Invert() {
    for (auto& row : rows_) row = Combine(Runs{{0, width_}}, row, [](bool a, bool b) { return a && !b; });
    return *this;
}

TShapeMask& TShapeMask::Offset(int dx, int dy) {
    TShapeMask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (auto& r : rows_[y]) out.AddRun(y + dy, r.X0 + dx, r.X1 + dx);
    *this = std::move(out);
    return *this;
}

TShapeMask RectangleOutline(int width, int height, const TRect& rect, int penWidth) {
    const int p = std::max(1, penWidth);
    TShapeMask outer = TShapeMask::Rectangle(width, height, rect);
    const TRect n{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
                  std::max(rect.Top, rect.Bottom)};
    if (n.Width() > 2 * p && n.Height() > 2 * p)
        outer.Exclude(TShapeMask::Rectangle(width, height, TRect{n.Left + p, n.Top + p, n.Right - p, n.Bottom - p}));
    return outer;
}

TShapeMask RoundRectOutline(int width, int height, const TRect& rect, int cw, int ch, int penWidth) {
    const int p = std::max(1, penWidth);
    TShapeMask outer = TShapeMask::RoundRect(width, height, rect, cw, ch);
    const TRect n{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
                  std::max(rect.Top, rect.Bottom)};
    if (n.Width() > 2 * p && n.Height() > 2 * p)
        outer.Exclude(TShapeMask::RoundRect(width, height, TRect{n.Left + p, n.Top + p, n.Right - p, n.Bottom - p},
                                            std::max(0, cw - 2 * p), std::max(0, ch - 2 * p)));
    return outer;
}

TShapeMask EllipseOutline(int width, int height, const TRect& rect, int penWidth) {
    const int p = std::max(1, penWidth);
    TShapeMask outer = TShapeMask::Ellipse(width, height, rect);
    const TRect n{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
                  std::max(rect.Top, rect.Bottom)};
    if (n.Width() > 2 * p && n.Height() > 2 * p)
        outer.Exclude(TShapeMask::Ellipse(width, height, TRect{n.Left + p, n.Top + p, n.Right - p, n.Bottom - p}));
    return outer;
}

}  // namespace vx
