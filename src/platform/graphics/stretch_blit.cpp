// Stretch blit: nearest neighbour (COLORONCOLOR) and exact area averaging (HALFTONE).
#include "platform/graphics/stretch_blit.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/rtl/parallel_for.h"

namespace vx {

namespace {

struct Contribution {
    int Source;  // source index relative to the span start
    uint32_t Weight;
};

// Area weights in units where a source pixel is dw long and a destination pixel sw long.
std::vector<std::vector<Contribution>> AreaWeights(int sw, int dw) {
    std::vector<std::vector<Contribution>> out(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i) {
        const int64_t lo = int64_t(i) * sw, hi = int64_t(i + 1) * sw;
        const int j0 = static_cast<int>(lo / dw), j1 = static_cast<int>((hi + dw - 1) / dw);
        for (int j = j0; j < j1 && j < sw; ++j) {
            const int64_t a = std::max(lo, int64_t(j) * dw), b = std::min(hi, int64_t(j + 1) * dw);
            if (b > a) out[i].push_back({j, static_cast<uint32_t>(b - a)});
        }
    }
    return out;
}

std::vector<int> NearestMap(int sw, int dw) {
    std::vector<int> map(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i) map[i] = static_cast<int>((int64_t(2 * i + 1) * sw) / (int64_t(2) * dw));
    return map;
}

// Reads a source row as B,G,R triplets for the given span (out-of-range pixels black).
void ReadRowBGR(const TDibGraphic& src, int y, int x0, int n, uint8_t* out) {
    const bool rowInside = y >= 0 && y < src.Height();
    const TImageFormat f = src.ImageFormat();
    const uint8_t* row = rowInside ? src.ScanLine(y) : nullptr;
    for (int k = 0; k < n; ++k, out += 3) {
        const int x = x0 + k;
        if (!rowInside || x < 0 || x >= src.Width()) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        if (f == ifTrueColor || f == ifTrueColor32) {
            const uint8_t* p = row + size_t(x) * (f == ifTrueColor ? 3 : 4);
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
        } else {
            const uint32_t c = src.PixelColor(x, y);
            out[0] = uint8_t(c), out[1] = uint8_t(c >> 8), out[2] = uint8_t(c >> 16);
        }
    }
}

void WritePixel(TDibGraphic& dst, uint8_t* row, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    switch (dst.ImageFormat()) {
        case ifTrueColor: {
            uint8_t* p = row + size_t(x) * 3;
            p[0] = b, p[1] = g, p[2] = r;
            break;
        }
        case ifTrueColor32: {
            uint8_t* p = row + size_t(x) * 4;
            p[0] = b, p[1] = g, p[2] = r;
            break;
        }
        default:
            dst.SetPixelColor(x, y, uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16));
    }
}

TRect Normalized(const TRect& r) {
    return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom)};
}

void Nearest(TDibGraphic& dest, const TRect& d, const TDibGraphic& src, const TRect& s, int dx0, int dx1, int dy0,
             int dy1) {
    const std::vector<int> mx = NearestMap(s.Width(), d.Width());
    const std::vector<int> my = NearestMap(s.Height(), d.Height());
    const bool indices = IsPaletteFormat(dest.ImageFormat()) && dest.ImageFormat() == src.ImageFormat() &&
                         dest.Palette() == src.Palette();
    parallel_for(
        dy0, dy1,
        [&](int64_t lo, int64_t hi) {
            std::vector<uint8_t> line(size_t(s.Width()) * 3);
            int lastSy = -1 << 30;
            for (int y = static_cast<int>(lo); y < hi; ++y) {
                const int sy = s.Top + my[size_t(y - d.Top)];
                uint8_t* row = dest.ScanLine(y);
                if (indices) {
                    const bool in = sy >= 0 && sy < src.Height();
                    for (int x = dx0; x < dx1; ++x) {
                        const int sx = s.Left + mx[size_t(x - d.Left)];
                        dest.SetPixelIndex(x, y, in && sx >= 0 && sx < src.Width() ? src.PixelIndex(sx, sy) : 0);
                    }
                    continue;
                }
                if (sy != lastSy) ReadRowBGR(src, sy, s.Left, s.Width(), line.data()), lastSy = sy;
                for (int x = dx0; x < dx1; ++x) {
                    const uint8_t* p = &line[size_t(mx[size_t(x - d.Left)]) * 3];
                    WritePixel(dest, row, x, y, p[0], p[1], p[2]);
                }
            }
        },
        16);
}

void Halftone(TDibGraphic& dest, const TRect& d, const TDibGraphic& src, const TRect& s, int dx0, int dx1, int dy0,
              int dy1) {
    const int sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    const auto wx = AreaWeights(sw, dw);
    const auto wy = AreaWeights(sh, dh);
    // The horizontal weights in one array, column i's entries from first[i] to first[i + 1].
    std::vector<Contribution> flat;
    std::vector<size_t> first{0};
    for (const auto& column : wx) {
        flat.insert(flat.end(), column.begin(), column.end());
        first.push_back(flat.size());
    }
    const uint64_t total = uint64_t(sw) * uint64_t(sh);
    // (a + total / 2) div total by a 64-bit reciprocal and one correction step: a hardware division per
    // channel costs more than all the filtering. The estimate is never above the quotient and at most one
    // below it, since a + total / 2 stays far below 2^64 / 256.
    const uint64_t half = total / 2;
    const uint64_t reciprocal = total > 1 ? ~uint64_t{0} / total : 0;
    auto divide = [total, half, reciprocal](uint64_t a) {
        const uint64_t n = a + half;
        if (total == 1) return static_cast<uint8_t>(n);
        uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(n) * reciprocal) >> 64);
        if ((q + 1) * total <= n) ++q;
        return static_cast<uint8_t>(q);
    };
    const int cols = dx1 - dx0;
    const bool direct = src.ImageFormat() == ifTrueColor && s.Left >= 0 && s.Top >= 0 && s.Right <= src.Width() &&
                        s.Bottom <= src.Height();
    // A reduction by less than two reads at most three source pixels a column and three rows a line (an
    // enlargement two): such spans run as fixed sums of K taps, a missing tap weighing 0, which leaves the
    // sums as they are.
    size_t kx = 0, ky = 0;
    for (int x = dx0; x < dx1; ++x) kx = std::max(kx, wx[size_t(x - d.Left)].size());
    for (int y = dy0; y < dy1; ++y) ky = std::max(ky, wy[size_t(y - d.Top)].size());
    const int tapsX = kx <= 3 ? static_cast<int>(kx) : 0, tapsY = ky <= 3 ? static_cast<int>(ky) : 0;
    auto padded = [](const std::vector<Contribution>& c, int k, std::vector<Contribution>& out) {
        for (int i = 0; i < k; ++i)
            out.push_back(i < int(c.size()) ? c[size_t(i)] : Contribution{c.empty() ? 0 : c[0].Source, 0});
    };
    std::vector<Contribution> fixedX, fixedY;
    if (tapsX)
        for (int x = dx0; x < dx1; ++x) padded(wx[size_t(x - d.Left)], tapsX, fixedX);
    if (tapsY)
        for (int y = dy0; y < dy1; ++y) padded(wy[size_t(y - d.Top)], tapsY, fixedY);
    // One source row filtered by K fixed taps a column.
    auto filterRow = [&](auto k, const uint8_t* px, uint32_t* h) {
        constexpr int K = decltype(k)::value;
        const Contribution* c = fixedX.data();
        for (int x = dx0; x < dx1; ++x, c += K, h += 3) {
            uint32_t b = 0, g = 0, r = 0;
            for (int i = 0; i < K; ++i) {
                const uint8_t* p = px + size_t(c[i].Source) * 3;
                b += p[0] * c[i].Weight, g += p[1] * c[i].Weight, r += p[2] * c[i].Weight;
            }
            h[0] = b, h[1] = g, h[2] = r;
        }
    };
    parallel_for(
        dy0, dy1,
        [&](int64_t lo, int64_t hi) {
            // Each source row the chunk reads is filtered horizontally once, however many rows use it.
            int rowLo = INT32_MAX, rowHi = INT32_MIN;
            for (int64_t y = lo; y < hi; ++y)
                for (const Contribution& cy : wy[size_t(y - d.Top)]) {
                    rowLo = std::min(rowLo, cy.Source);
                    rowHi = std::max(rowHi, cy.Source + 1);
                }
            if (rowHi <= rowLo) return;
            std::vector<uint8_t> line(direct ? 0 : size_t(sw) * 3);
            std::vector<uint32_t> hsum(size_t(rowHi - rowLo) * size_t(cols) * 3);
            for (int sy = rowLo; sy < rowHi; ++sy) {
                // 24-bit rows inside the source are read in place; anything else through a B,G,R copy.
                const uint8_t* px = nullptr;
                if (direct) {
                    px = src.ScanLine(s.Top + sy) + size_t(s.Left) * 3;
                } else {
                    ReadRowBGR(src, s.Top + sy, s.Left, sw, line.data());
                    px = line.data();
                }
                uint32_t* h = &hsum[size_t(sy - rowLo) * size_t(cols) * 3];
                if (tapsX == 1) {
                    filterRow(std::integral_constant<int, 1>{}, px, h);
                    continue;
                }
                if (tapsX == 2) {
                    filterRow(std::integral_constant<int, 2>{}, px, h);
                    continue;
                }
                if (tapsX == 3) {
                    filterRow(std::integral_constant<int, 3>{}, px, h);
                    continue;
                }
                for (int x = dx0; x < dx1; ++x, h += 3) {
                    uint32_t b = 0, g = 0, r = 0;
                    const Contribution* c = flat.data() + first[size_t(x - d.Left)];
                    const Contribution* end = flat.data() + first[size_t(x - d.Left) + 1];
                    for (; c != end; ++c) {
                        const uint8_t* p = px + size_t(c->Source) * 3;
                        b += p[0] * c->Weight, g += p[1] * c->Weight, r += p[2] * c->Weight;
                    }
                    h[0] = b, h[1] = g, h[2] = r;
                }
            }
            std::vector<uint64_t> acc(size_t(cols) * 3);
            for (int y = static_cast<int>(lo); y < hi; ++y) {
                if (tapsY && dest.ImageFormat() == ifTrueColor) {
                    const Contribution* c = &fixedY[size_t(y - dy0) * size_t(tapsY)];
                    const uint32_t* h[3];
                    uint64_t w[3] = {0, 0, 0};
                    for (int i = 0; i < 3; ++i) {
                        const Contribution& t = c[i < tapsY ? i : 0];
                        h[i] = &hsum[size_t(t.Source - rowLo) * size_t(cols) * 3];
                        w[i] = i < tapsY ? t.Weight : 0;
                    }
                    uint8_t* p = dest.ScanLine(y) + size_t(dx0) * 3;
                    for (size_t k = 0; k < size_t(cols) * 3; ++k)
                        p[k] = divide(h[0][k] * w[0] + h[1][k] * w[1] + h[2][k] * w[2]);
                    continue;
                }
                std::fill(acc.begin(), acc.end(), 0);
                for (const Contribution& cy : wy[size_t(y - d.Top)]) {
                    const uint32_t* h = &hsum[size_t(cy.Source - rowLo) * size_t(cols) * 3];
                    const uint64_t wgt = cy.Weight;
                    for (size_t k = 0; k < acc.size(); ++k) acc[k] += h[k] * wgt;
                }
                uint8_t* row = dest.ScanLine(y);
                if (dest.ImageFormat() == ifTrueColor) {
                    uint8_t* p = row + size_t(dx0) * 3;
                    for (size_t k = 0; k < acc.size(); ++k) p[k] = divide(acc[k]);
                    continue;
                }
                for (int x = dx0; x < dx1; ++x) {
                    const uint64_t* a = &acc[size_t(x - dx0) * 3];
                    WritePixel(dest, row, x, y, divide(a[0]), divide(a[1]), divide(a[2]));
                }
            }
        },
        4);
}

}  // namespace

void StretchBlit(TDibGraphic& dest, const TRect& destRect, const TDibGraphic& source, const TRect& sourceRect,
                 TStretchMode mode) {
    const TRect d = Normalized(destRect), s = Normalized(sourceRect);
    if (d.IsEmpty() || s.IsEmpty() || dest.Empty()) return;
    const int dx0 = std::max(d.Left, 0), dx1 = std::min(d.Right, dest.Width());
    const int dy0 = std::max(d.Top, 0), dy1 = std::min(d.Bottom, dest.Height());
    if (dx0 >= dx1 || dy0 >= dy1) return;
    if (mode == TStretchMode::HALFTONE)
        Halftone(dest, d, source, s, dx0, dx1, dy0, dy1);
    else
        Nearest(dest, d, source, s, dx0, dx1, dy0, dy1);
}

}  // namespace vx
