/*
 * Turns lists of directories and entries into the bytes of a TIFF file. The entry makers of
 * TiffBytes encode values in the chosen order, and Build then works in two passes: it first fixes
 * where each directory starts, then writes them, so links can point forwards, backwards or at
 * their own directory. Counts, types and forced offsets are written as given with no check, which
 * is how tests get damaged files.
 */
#pragma once
// Hand-made TIFF structures for the tests: directories laid out one after another behind the header,
// every value in the chosen byte order, pointer entries filled with the offset of another directory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx::testing {

// count is the number of values, not bytes, and is not compared with data. When Build fills the
// value field, pointsTo comes before rawOffset, and rawOffset before data.
struct TEntry {
    TEntry(uint16_t t, uint16_t ty, uint32_t c, std::vector<uint8_t> d)
        : tag(t), type(ty), count(c), data(std::move(d)) {}
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;          // in file order
    int pointsTo = -1;                  // a LONG pointer to directory #pointsTo
    // When this is set, data is not written at all, even if it would fit inline.
    std::optional<uint32_t> rawOffset;  // a forced value offset (out-of-line values)
};

struct TDir {
    TDir(std::vector<TEntry> e, int n = -1) : entries(std::move(e)), next(n) {}
    std::vector<TEntry> entries;
    int next = -1;  // the next directory of the chain (index), -1 for none
    // Written as it stands when set, in place of the offset that next would give.
    std::optional<uint32_t> rawNext;
};

class TiffBytes {
public:
    explicit TiffBytes(bool motorola) : mm_(motorola) {}
    std::vector<uint8_t> U16(std::initializer_list<unsigned> values) const {
        std::vector<uint8_t> b;
        for (unsigned v : values) Put(b, v, 2);
        return b;
    }
    std::vector<uint8_t> U32(std::initializer_list<uint32_t> values) const {
        std::vector<uint8_t> b;
        for (uint32_t v : values) Put(b, v, 4);
        return b;
    }
    // Each pair takes 8 bytes, numerator first.
    std::vector<uint8_t> Rationals(std::initializer_list<std::pair<uint32_t, uint32_t>> values) const {
        std::vector<uint8_t> b;
        for (auto [n, d] : values) Put(b, n, 4), Put(b, d, 4);
        return b;
    }
    static std::vector<uint8_t> Text(const std::string& s, bool nul = true) {
        std::vector<uint8_t> b(s.begin(), s.end());
        if (nul) b.push_back(0);
        return b;
    }

    // Short(258, {8, 8, 8}) has a count of 3 but 6 bytes of data, so its values go out of line.
    TEntry Short(uint16_t tag, std::initializer_list<unsigned> v) const {
        return {tag, 3, static_cast<uint32_t>(v.size()), U16(v)};
    }
    TEntry Long(uint16_t tag, uint32_t v) const { return {tag, 4, 1, U32({v})}; }
    // The count includes the closing zero: "Canon" gives 6.
    TEntry Ascii(uint16_t tag, const std::string& s) const {
        auto t = Text(s);
        return {tag, 2, static_cast<uint32_t>(t.size()), t};
    }
    // The bytes are taken as they are, with no swapping in either order.
    TEntry Undefined(uint16_t tag, const std::vector<uint8_t>& bytes) const {
        return {tag, 7, static_cast<uint32_t>(bytes.size()), bytes};
    }
    TEntry Rational(uint16_t tag, std::initializer_list<std::pair<uint32_t, uint32_t>> v) const {
        return {tag, 5, static_cast<uint32_t>(v.size()), Rationals(v)};
    }
    // The four zero bytes hold the place until Build knows the offset. dir must be a valid index
    // into the list given to Build, which does not check it.
    TEntry Pointer(uint16_t tag, int dir) const {
        TEntry e{tag, 4, 1, U32({0})};
        e.pointsTo = dir;
        return e;
    }

    // dirs[0] is where the header points.
    std::vector<uint8_t> Build(const std::vector<TDir>& dirs) const {
        std::vector<uint32_t> at(dirs.size());
        uint32_t pos = 8;
        // First pass: adds up sizes. One entry holding "Canon" takes 2 + 12 + 4 bytes plus 6 of
        // text, so a directory at 8 puts the next one at 32. The rules here must match the second
        // pass, or every later offset is wrong.
        for (size_t i = 0; i < dirs.size(); ++i) {
            at[i] = pos;
            pos += 2 + 12 * static_cast<uint32_t>(dirs[i].entries.size()) + 4;
            for (const auto& e : dirs[i].entries)
                if (e.data.size() > 4 && !e.rawOffset) pos += static_cast<uint32_t>((e.data.size() + 1) & ~size_t{1});
        }
        std::vector<uint8_t> b;
        b.push_back(mm_ ? 'M' : 'I');
        b.push_back(mm_ ? 'M' : 'I');
        Put(b, 42, 2);
        Put(b, dirs.empty() ? 0 : at[0], 4);
        for (size_t i = 0; i < dirs.size(); ++i) {
            const auto& d = dirs[i];
            // Out-of-line values start right behind the directory's next link, and tail collects
            // them until the entries are done.
            uint32_t data = at[i] + 2 + 12 * static_cast<uint32_t>(d.entries.size()) + 4;
            std::vector<uint8_t> tail;
            Put(b, static_cast<uint32_t>(d.entries.size()), 2);
            for (const auto& e : d.entries) {
                Put(b, e.tag, 2);
                Put(b, e.type, 2);
                Put(b, e.count, 4);
                if (e.pointsTo >= 0) {
                    Put(b, at[static_cast<size_t>(e.pointsTo)], 4);
                } else if (e.rawOffset) {
                    Put(b, *e.rawOffset, 4);
                } else if (e.data.size() <= 4) {
                    std::vector<uint8_t> f = e.data;
                    // Short values sit at the front of the field in both byte orders, with zeros
                    // behind them.
                    f.resize(4, 0);
                    b.insert(b.end(), f.begin(), f.end());
                } else {
                    // The offset is taken before the value is appended, so it marks the value's
                    // first byte.
                    Put(b, data + static_cast<uint32_t>(tail.size()), 4);
                    tail.insert(tail.end(), e.data.begin(), e.data.end());
                    // Padding to an even length keeps the next offset even and matches the
                    // rounding in the first pass: 5 bytes take 6.
                    if (tail.size() & 1) tail.push_back(0);
                }
            }
            Put(b, d.rawNext ? *d.rawNext : d.next >= 0 ? at[static_cast<size_t>(d.next)] : 0, 4);
            b.insert(b.end(), tail.begin(), tail.end());
        }
        return b;
    }

private:
    void Put(std::vector<uint8_t>& b, uint32_t v, int n) const {
        // Writes the low n bytes of v, so larger values are cut. For 42 and n = 2 this gives 00 2A
        // in Motorola order and 2A 00 in Intel order.
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(mm_ ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
    }
    bool mm_;
};

}  // namespace vx::testing
