/*
 * Reads the six netpbm forms into a raster and writes rasters back in the raw forms. ReadPnmHeader
 * parses the magic, size and maximum with a PnmTokenizer and notes where the samples start;
 * DecodePnm then continues from that offset, with a second tokenizer for plain files or a
 * ByteReader for raw ones. Samples are scaled to 8 bits, and colours are swapped between the
 * file's R,G,B and the raster's B,G,R order. EncodePnm picks the smallest form that fits the
 * palette and the grey flag.
 */
#include "platform/codecs/detail/pnm_format.h"

#include <string>

#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {

namespace {

constexpr const char* kPnm = "PNM";

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Accepts either palette order, so EncodePnm must still look at which index is black before it
// writes bits.
bool IsBlackWhite(const Raster& image) {
    return image.bitsPerPixel == 1 && image.palette.size() >= 2 &&
           ((image.palette[0] == RgbColor{0, 0, 0} && image.palette[1] == RgbColor{255, 255, 255}) ||
            (image.palette[0] == RgbColor{255, 255, 255} && image.palette[1] == RgbColor{0, 0, 0}));
}

}  // namespace

// A comment is skipped up to its line end, which the next round takes as white space. Several
// comments and blank lines in a row are therefore passed in one call.
void PnmTokenizer::SkipSpace() {
    while (pos_ < size_) {
        if (data_[pos_] == '#') {
            while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
        } else if (IsSpace(data_[pos_])) {
            ++pos_;
        } else {
            return;
        }
    }
}

uint64_t PnmTokenizer::Number() {
    SkipSpace();
    if (pos_ >= size_) ThrowCorrupt(kPnm, "unexpected end of file");
    if (data_[pos_] < '0' || data_[pos_] > '9') ThrowCorrupt(kPnm, "number expected");
    uint64_t v = 0;
    while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
        v = v * 10 + static_cast<uint64_t>(data_[pos_++] - '0');
        // Checked after each digit: v is at most 32 bits before the next multiplication by 10, so
        // the 64-bit value cannot wrap however many digits follow.
        if (v > 0xFFFFFFFFull) ThrowCorrupt(kPnm, "number too large");
    }
    return v;
}

// Takes a single character, so "1011" gives four pixels, where Number() would read one value.
int PnmTokenizer::Bit() {
    SkipSpace();
    if (pos_ >= size_) ThrowCorrupt(kPnm, "unexpected end of file");
    const uint8_t c = data_[pos_++];
    if (c != '0' && c != '1') ThrowCorrupt(kPnm, "0 or 1 expected");
    return c - '0';
}

PnmHeader ReadPnmHeader(const uint8_t* data, size_t size) {
    if (!SniffPnm(data, size)) ThrowCorrupt(kPnm, "not a netpbm file");
    PnmHeader h;
    h.kind = static_cast<char>(data[1]);
    PnmTokenizer t(data, size, 2);
    h.width = t.Number();
    h.height = t.Number();
    // Bitmaps carry no maximum in the file and keep the default of 1.
    if (h.kind != '1' && h.kind != '4') {
        const uint64_t maxValue = t.Number();
        if (maxValue == 0 || maxValue > 65535) ThrowCorrupt(kPnm, "invalid maximum value");
        h.maxValue = static_cast<uint32_t>(maxValue);
    }
    // Only one character is passed over, as the first raw sample may itself have the value of a
    // space or of "#". Plain files may lack it, since their tokenizer skips white space anyway.
    size_t pos = t.Position();
    // Exactly one white-space character ends the header of a raw file.
    if (pos >= size || !IsSpace(data[pos])) {
        if (h.kind >= '4') ThrowCorrupt(kPnm, "header not ended");
    } else {
        ++pos;
    }
    h.dataOffset = pos;
    return h;
}

bool SniffPnm(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' && (IsSpace(data[2]) || data[2] == '#');
}

uint8_t ScalePnmSample(uint32_t value, uint32_t maxValue) {
    // Also catches a maxValue of 0, so the division below never has a zero divisor.
    if (value >= maxValue) return 255;
    if (maxValue == 255) return static_cast<uint8_t>(value);
    // Adding half the divisor rounds to nearest: 7 of 15 gives (1785 + 7) / 15 = 119.
    return static_cast<uint8_t>((uint64_t{value} * 255 + maxValue / 2) / maxValue);
}

Raster DecodePnm(const uint8_t* data, size_t size) {
    const PnmHeader h = ReadPnmHeader(data, size);
    const bool plain = h.kind <= '3';
    const int channels = (h.kind == '3' || h.kind == '6') ? 3 : 1;
    const bool bitmap = h.kind == '1' || h.kind == '4';
    const uint64_t avail = size - h.dataOffset;
    // Plain samples need a digit each; raw bitmaps pack 8 pixels per byte.
    const uint64_t perByte = bitmap ? (plain ? 1 : 8) : 1;
    // Must come before the casts to int and the allocation, as the header can claim up to 32 bits
    // for each side. For colour files one pixel per byte is a loose bound; Take or the tokenizer
    // raises if samples run out later.
    CheckSize(static_cast<int64_t>(std::min<uint64_t>(h.width, uint64_t{1} << 40)),
              static_cast<int64_t>(std::min<uint64_t>(h.height, uint64_t{1} << 40)), kPnm, avail, perByte);
    const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);

    Raster out;
    if (bitmap) {
        out.palette = {{0, 0, 0}, {255, 255, 255}};
        out.Allocate(w, ht, 1);
        out.grey = true;
    } else if (channels == 1) {
        out.palette = GreyPalette(256);
        out.grey = true;
        out.Allocate(w, ht, 8);
    } else {
        out.Allocate(w, ht, 24);
    }

    if (plain) {
        PnmTokenizer t(data, size, h.dataOffset);
        for (int y = 0; y < ht; ++y) {
            uint8_t* row = out.Row(y);
            for (int x = 0; x < w; ++x) {
                if (bitmap) {
                    out.SetIndex(x, y, t.Bit() ? 0 : 1);  // 1 is black in a PBM
                } else if (channels == 1) {
                    // Samples above the maximum are clamped and come out as 255 instead of
                    // raising.
                    row[x] = ScalePnmSample(static_cast<uint32_t>(std::min<uint64_t>(t.Number(), h.maxValue)),
                                            h.maxValue);
                } else {
                    // Red comes first in the file but goes to offset 2 of the pixel.
                    for (int c = 0; c < 3; ++c)
                        row[x * 3 + 2 - c] = ScalePnmSample(
                            static_cast<uint32_t>(std::min<uint64_t>(t.Number(), h.maxValue)), h.maxValue);
                }
            }
        }
        return out;
    }

    ByteReader in(data, size, kPnm);
    in.Seek(h.dataOffset);
    if (bitmap) {
        const uint64_t rowBytes = (h.width + 7) / 8;
        for (int y = 0; y < ht; ++y) {
            const uint8_t* src = in.Take(rowBytes);
            uint8_t* row = out.Row(y);
            // A set bit is black in the file while index 0 is black in the raster, so 0xA0 becomes
            // 0x5F.
            for (uint64_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~src[i]);
        }
        return out;
    }
    // A maximum above 255 means two bytes per sample, the high byte first.
    const int sampleBytes = h.maxValue > 255 ? 2 : 1;
    const uint64_t rowBytes = h.width * static_cast<uint64_t>(channels * sampleBytes);
    for (int y = 0; y < ht; ++y) {
        const uint8_t* src = in.Take(rowBytes);
        uint8_t* row = out.Row(y);
        for (int x = 0; x < w * channels; ++x) {
            const uint32_t v = sampleBytes == 2 ? static_cast<uint32_t>(src[x * 2] << 8 | src[x * 2 + 1]) : src[x];
            const uint8_t s = ScalePnmSample(v, h.maxValue);
            // x counts samples, not pixels. Sample 3 is the red of pixel 1 and lands at 3 + 2 - 0
            // = 5.
            if (channels == 1)
                row[x] = s;
            else
                row[(x / 3) * 3 + 2 - x % 3] = s;
        }
    }
    return out;
}

// The raster is written without loss only as far as 8-bit samples go; a grey picture of 1 bit
// whose palette is not pure black and white is written as P5 through its palette colours.
std::vector<uint8_t> EncodePnm(const Raster& image) {
    ByteWriter out;
    const std::string size = std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
    if (IsBlackWhite(image)) {
        out.Append("P4\n" + size);
        const bool zeroIsBlack = image.palette[0] == RgbColor{0, 0, 0};
        const size_t rowBytes = static_cast<size_t>((image.width + 7) / 8);
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* row = image.Row(y);
            for (size_t i = 0; i < rowBytes; ++i) {
                uint8_t b = zeroIsBlack ? static_cast<uint8_t>(~row[i]) : row[i];
                // Padding bits past the width are 0 in a PBM.
                if (i + 1 == rowBytes && image.width % 8) b &= static_cast<uint8_t>(0xFF << (8 - image.width % 8));
                out.U8(b);
            }
        }
    } else if (image.bitsPerPixel <= 8 && image.grey) {
        out.Append("P5\n" + size + "255\n");
        // Color() resolves the palette, and one component is enough because the picture is marked
        // grey.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) out.U8(image.Color(x, y).r);
    } else {
        out.Append("P6\n" + size + "255\n");
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const RgbColor c = image.Color(x, y);
                out.U8(c.r), out.U8(c.g), out.U8(c.b);
            }
    }
    return std::move(out.Bytes());
}

}  // namespace vx::codecs
