/*
 * Converts integers to raw bytes and shifts text by a fixed amount or by a table. The scrambler
 * picks a starting row, writes its marker and the plain length, then moves through the table one
 * row per 20 bytes; the reverse finds the row from the marker and walks the same path. The two
 * must keep the same table and the same stepping, and the last starting row is shared across the
 * process.
 */
#include "framework/public_functions.h"

#include <atomic>
#include <chrono>
#include <random>

namespace vx {

namespace {

constexpr int kRows = 5;
constexpr int kColumns = 20;
constexpr char kFiller = '\x1f';

struct TShiftRow {
    uint8_t Marker;
    uint8_t Shift[kColumns];
};

// Markers must differ, since the first match decides the row. Changing a marker, a shift or the
// row order makes text scrambled earlier unreadable.
constexpr TShiftRow kShiftTable[kRows] = {
    {0xA7, {17, 203, 94, 58, 141, 7, 229, 66, 180, 33, 112, 251, 45, 162, 89, 14, 197, 120, 73, 236}},
    {0x3C, {128, 51, 9, 214, 77, 166, 38, 245, 103, 190, 22, 139, 61, 208, 5, 174, 96, 231, 43, 155}},
    {0xD2, {68, 147, 219, 30, 185, 12, 99, 240, 56, 131, 201, 27, 170, 84, 243, 118, 3, 159, 212, 75}},
    {0x5E, {226, 19, 137, 90, 252, 41, 176, 63, 124, 8, 195, 149, 31, 107, 233, 54, 168, 82, 11, 187}},
    {0x91, {36, 173, 115, 248, 2, 158, 87, 221, 49, 133, 16, 206, 70, 192, 25, 143, 238, 101, 60, 179}},
};

// The row the previous scramble of this process started with (-1: none yet).
std::atomic<int> lastRow{-1};

int RowOfMarker(uint8_t marker) {
    for (int r = 0; r < kRows; ++r)
        if (kShiftTable[r].Marker == marker) return r;
    return -1;
}

}  // namespace

std::string IntToRawStr4(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

int32_t RawStr4ToInt(std::string_view text) {
    uint32_t u = 0;
    // The byte is made unsigned first; otherwise one of 0x80 or more could be sign-extended and
    // overwrite the higher bytes.
    for (size_t i = 0; i < 4 && i < text.size(); ++i) u |= uint32_t(static_cast<uint8_t>(text[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

std::string ShiftChars(std::string_view text, int amount) {
    std::string out(text);
    // Brings negative amounts into 0..255: -1 becomes 255, which undoes a shift by 1.
    const int shift = ((amount % 256) + 256) % 256;
    for (auto& c : out) c = static_cast<char>((static_cast<uint8_t>(c) + shift) & 0xFF);
    return out;
}

std::string ScrambleString(std::string_view plain) {
    std::minstd_rand random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string padded(plain);
    if (padded.size() % kColumns != 0) {
        // With 5 characters the target is 19: one filler, then 13 random codes. Lengths of 19 or
        // 20 get no padding.
        const size_t target = (padded.size() / kColumns + 1) * kColumns - 1;
        if (padded.size() < target) padded += kFiller;
        std::uniform_int_distribution<int> code(0, 99);
        while (padded.size() < target) padded += static_cast<char>(code(random));
    }
    std::uniform_int_distribution<int> pick(0, kRows - 1);
    int row = pick(random);
    const int previous = lastRow.load();
    while (row == previous) row = pick(random);
    lastRow.store(row);

    std::string out;
    out += static_cast<char>(kShiftTable[row].Marker);
    out += IntToRawStr4(static_cast<int32_t>(plain.size()));
    int column = 0;
    for (char c : padded) {
        out += static_cast<char>((static_cast<uint8_t>(c) + kShiftTable[row].Shift[column]) & 0xFF);
        if (++column == kColumns) {
            column = 0;
            row = (row + 1) % kRows;
        }
    }
    return out;
}

std::string UnscrambleString(std::string_view scrambled) {
    // Marker, four length bytes and at least one character. A scrambled empty text has 5 bytes and
    // so also comes back empty.
    if (scrambled.size() < 6) return {};
    int row = RowOfMarker(static_cast<uint8_t>(scrambled[0]));
    if (row < 0) return {};
    const int32_t length = RawStr4ToInt(scrambled.substr(1, 4));
    std::string out;
    int column = 0;
    for (size_t i = 5; i < scrambled.size(); ++i) {
        // The mask undoes the wrap: 200 raised by 100 is stored as 44, and 44 - 100 masked is 200
        // again.
        out += static_cast<char>((static_cast<uint8_t>(scrambled[i]) - kShiftTable[row].Shift[column]) & 0xFF);
        if (++column == kColumns) {
            column = 0;
            row = (row + 1) % kRows;
        }
    }
    // A damaged length never reads past what was decoded.
    if (length < 0) return {};
    if (static_cast<size_t>(length) < out.size()) out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace vx
