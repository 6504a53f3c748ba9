/*
 * Decodes the merged picture of a version 1 Photoshop file into a raster. DecodePsd walks the file
 * strictly in order: fixed header, colour mode data, two skipped sections, then the picture data,
 * so each read depends on the ones before it. The channels the colour mode needs are first
 * unpacked into separate planes, and only then combined into 1-bit, 8-bit or B,G,R rows. Lab
 * pictures go through Little CMS, and CMYK is converted by plain arithmetic without a profile.
 */
#include "platform/codecs/detail/psd_format.h"

#include <lcms2.h>

#include <cstring>
#include <memory>

#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {

namespace {

constexpr const char* kPsd = "PSD";
constexpr int kMaxChannels = 56;

uint32_t U32BE(ByteReader& r) {
    const uint8_t* p = r.Take(4);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Skips a section led by its 32-bit length.
void SkipSection(ByteReader& r, const char* what) {
    const uint32_t n = U32BE(r);
    // Compared with what remains before skipping, so the error can name the damaged section.
    if (n > r.Remaining()) ThrowCorrupt(kPsd, std::string(what) + " longer than the file");
    r.Skip(n);
}

// PackBits into exactly `size` bytes; a row that decodes short or long is damage.
void UnpackRow(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t size) {
    size_t in = 0, out = 0;
    while (out < size) {
        if (in >= srcSize) ThrowCorrupt(kPsd, "run-length row ends early");
        const int8_t n = static_cast<int8_t>(src[in++]);
        if (n >= 0) {
            const size_t count = static_cast<size_t>(n) + 1;
            // Both differences are taken from values already known to be no smaller, so they
            // cannot wrap.
            if (count > srcSize - in || count > size - out) ThrowCorrupt(kPsd, "run-length literal overruns");
            std::memcpy(dst + out, src + in, count);
            in += count, out += count;
        } else if (n != -128) {
            const size_t count = static_cast<size_t>(1 - n);
            if (in >= srcSize || count > size - out) ThrowCorrupt(kPsd, "run-length repeat overruns");
            std::memset(dst + out, src[in++], count);
            out += count;
        }
    }
}

// Rounds to nearest: 128 gives 0, 129 gives 1 and 65535 gives 255. The largest product still fits
// 32 bits.
uint8_t Reduce16(uint32_t v) { return static_cast<uint8_t>((v * 255 + 32767) / 65535); }

// Owns two profiles and the transform between them. The profiles are created by the member
// initialisers, before the constructor body uses them. If anything fails, transform stays null,
// which the user has to test; the destructor releases whatever was created.
struct LabToSrgb {
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = nullptr;
    LabToSrgb() {
        if (lab && srgb)
            transform = cmsCreateTransform(lab, TYPE_Lab_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    }
    ~LabToSrgb() {
        if (transform) cmsDeleteTransform(transform);
        if (lab) cmsCloseProfile(lab);
        if (srgb) cmsCloseProfile(srgb);
    }
};

}  // namespace

bool SniffPsd(const uint8_t* data, size_t size) {
    return size >= 6 && std::memcmp(data, "8BPS", 4) == 0 && data[4] == 0 && data[5] == 1;
}

Raster DecodePsd(const uint8_t* data, size_t size) {
    ByteReader r(data, size, kPsd);
    // The fixed header is 26 bytes long, so this one test covers all header reads below.
    if (size < 26 || std::memcmp(r.Take(4), "8BPS", 4) != 0) ThrowCorrupt(kPsd, "not a Photoshop file");
    if (r.U16BE() != 1) ThrowCorrupt(kPsd, "only version 1 files are read");
    r.Skip(6);
    const int channels = r.U16BE();
    // The height is stored before the width.
    const uint32_t height = U32BE(r);
    const uint32_t width = U32BE(r);
    const int depth = r.U16BE();
    const auto mode = static_cast<PsdMode>(r.U16BE());
    // The channel count includes extra channels such as alpha; "used" below is the number that
    // forms the picture, and only those are decoded.
    if (channels < 1 || channels > kMaxChannels) ThrowCorrupt(kPsd, "channel count out of range");
    if (depth == 32) ThrowCorrupt(kPsd, "32-bit channels are not supported");
    if (depth != 1 && depth != 8 && depth != 16) ThrowCorrupt(kPsd, "unsupported channel depth");
    int used = 1;  // channels the picture is made of
    switch (mode) {
        case PsdMode::Bitmap:
            if (depth != 1) ThrowCorrupt(kPsd, "bitmap pictures must have 1 bit");
            break;
        case PsdMode::Indexed:
            if (depth != 8) ThrowCorrupt(kPsd, "indexed pictures must have 8 bits");
            break;
        // These three modes are shown as grey from their first channel alone; duotone inks and
        // further channels are left out.
        case PsdMode::Grey:
        case PsdMode::Multichannel:
        case PsdMode::Duotone: break;
        case PsdMode::Rgb:
        case PsdMode::Lab: used = 3; break;
        case PsdMode::Cmyk: used = 4; break;
        default: ThrowCorrupt(kPsd, "unsupported colour mode");
    }
    // From here on a depth of 1 implies bitmap mode, which the sample readers below rely on.
    if (depth == 1 && mode != PsdMode::Bitmap) ThrowCorrupt(kPsd, "1-bit channels outside bitmap mode");
    if (channels < used) ThrowCorrupt(kPsd, "too few channels for the colour mode");

    // Colour mode data: the palette of indexed files; duotone specifications are not needed.
    const uint32_t modeLength = U32BE(r);
    if (modeLength > r.Remaining()) ThrowCorrupt(kPsd, "colour data longer than the file");
    // The pointer is used again for the palette after several more reads, so the bytes Take
    // returns must stay in place.
    const uint8_t* modeData = r.Take(modeLength);
    if (mode == PsdMode::Indexed && modeLength < 768) ThrowCorrupt(kPsd, "indexed picture without a palette");
    SkipSection(r, "image resources");
    SkipSection(r, "layer data");

    const int compression = r.U16BE();
    if (compression != 0 && compression != 1) ThrowCorrupt(kPsd, "unsupported compression");
    // Each row starts on a byte boundary: 10 pixels need 2 bytes at depth 1 and 20 at depth 16.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(depth) + 7) / 8;
    // Run-length data can stand for at most 128 bytes per 2 bytes; its row table bounds the height too.
    const uint64_t pixelsPerByte = compression == 0 ? (depth == 1 ? 8 : 1) : (depth == 1 ? 8 * 64 : 64);
    // Has to pass before planeSize is computed and the planes are allocated, since width and
    // height come unchecked from the file.
    CheckSize(width, height, kPsd, r.Remaining(), pixelsPerByte);
    if (compression == 1 && static_cast<uint64_t>(height) * 2 * static_cast<uint64_t>(used) > r.Remaining())
        ThrowCorrupt(kPsd, "run-length row table longer than the file");

    // The planes the picture needs, each height rows of rowBytes.
    const size_t planeSize = static_cast<size_t>(rowBytes * height);
    std::vector<std::vector<uint8_t>> planes(static_cast<size_t>(used));
    if (compression == 0) {
        // Raw planes lie one after another, so extra channels come last and are never reached.
        for (int c = 0; c < used; ++c) {
            const uint8_t* p = r.Take(planeSize);
            planes[static_cast<size_t>(c)].assign(p, p + planeSize);
        }
    } else {
        // The table lists every channel's rows, extra channels included; only the used ones are read.
        const uint64_t tableBytes = static_cast<uint64_t>(height) * 2 * static_cast<uint64_t>(channels);
        if (tableBytes > r.Remaining()) ThrowCorrupt(kPsd, "run-length row table longer than the file");
        const uint8_t* table = r.Take(tableBytes);
        for (int c = 0; c < used; ++c) {
            auto& plane = planes[static_cast<size_t>(c)];
            plane.resize(planeSize);
            for (uint32_t y = 0; y < height; ++y) {
                // Rows are numbered channel by channel: with a height of 100, row 5 of channel 1
                // is entry 105, at byte 210 of the table.
                const size_t i = (static_cast<size_t>(c) * height + y) * 2;
                const size_t n = static_cast<size_t>(table[i] << 8 | table[i + 1]);
                // The packed rows follow each other in table order without offsets. Each must be
                // taken, in this order, or all later rows are read from the wrong place.
                const uint8_t* src = r.Take(n);
                UnpackRow(src, n, plane.data() + y * rowBytes, static_cast<size_t>(rowBytes));
            }
        }
    }

    // Gives 8 bits whatever the depth. Anything but 8 is read as big-endian 16 bits, so it must
    // not be called for bitmaps, which return before its first use.
    auto sample = [&](int c, uint32_t x, uint32_t y) -> uint8_t {
        const uint8_t* row = planes[static_cast<size_t>(c)].data() + y * rowBytes;
        if (depth == 8) return row[x];
        return Reduce16(static_cast<uint32_t>(row[x * 2] << 8 | row[x * 2 + 1]));
    };

    // Valid only for 16-bit planes.
    auto sample16 = [&](int c, uint32_t x, uint32_t y) -> uint64_t {
        const uint8_t* row = planes[static_cast<size_t>(c)].data() + y * rowBytes;
        return static_cast<uint64_t>(row[x * 2] << 8 | row[x * 2 + 1]);
    };

    Raster out;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (mode == PsdMode::Bitmap) {
        // Set bits are black: inverted onto the 0-black ramp.
        out.grey = true;
        out.Allocate(w, h, 1);
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = planes[0].data() + static_cast<size_t>(y) * rowBytes;
            uint8_t* dst = out.Row(y);
            for (uint64_t i = 0; i < rowBytes; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
        }
        return out;
    }
    if (mode == PsdMode::Indexed) {
        out.palette.resize(256);
        for (int i = 0; i < 256; ++i)
            out.palette[static_cast<size_t>(i)] = {modeData[i], modeData[256 + i], modeData[512 + i]};
        out.Allocate(w, h, 8);
        for (int y = 0; y < h; ++y) std::memcpy(out.Row(y), planes[0].data() + static_cast<size_t>(y) * rowBytes, width);
        return out;
    }
    if (used == 1) {
        out.grey = true;
        out.Allocate(w, h, 8);
        for (int y = 0; y < h; ++y) {
            uint8_t* dst = out.Row(y);
            for (uint32_t x = 0; x < width; ++x) dst[x] = sample(0, x, static_cast<uint32_t>(y));
        }
        return out;
    }
    out.Allocate(w, h, 24);
    std::unique_ptr<LabToSrgb> lab;
    std::vector<uint8_t> labRow;
    // The transform is built once for the picture, and labRow is reused for each row.
    if (mode == PsdMode::Lab) {
        lab = std::make_unique<LabToSrgb>();
        if (!lab->transform) ThrowCorrupt(kPsd, "no Lab conversion available");
        labRow.resize(width * 3);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = out.Row(y);
        const auto yy = static_cast<uint32_t>(y);
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = dst + x * 3;
            if (mode == PsdMode::Rgb) {
                // Channels 0, 1 and 2 are red, green and blue, stored here in B,G,R order.
                p[2] = sample(0, x, yy), p[1] = sample(1, x, yy), p[0] = sample(2, x, yy);
            } else if (mode == PsdMode::Cmyk) {
                // Stored as 255 minus ink, so white paper is 255 in every channel.
                if (depth == 8) {
                    const uint32_t k = sample(3, x, yy);
                    // Both factors are inverted inks, so the product darkens the colour by the
                    // black channel: 200 with k 128 gives 25600 / 255 = 100.
                    for (int c = 0; c < 3; ++c) p[2 - c] = static_cast<uint8_t>(sample(c, x, yy) * k / 255);
                } else {
                    // in 16 bits, so that the result is rounded once
                    const uint64_t k = sample16(3, x, yy);
                    for (int c = 0; c < 3; ++c)
                        p[2 - c] = Reduce16(static_cast<uint32_t>((sample16(c, x, yy) * k + 32767) / 65535));
                }
            } else {
                // Only gathers L, a and b side by side, reduced to 8 bits as the transform
                // expects; the pixels of dst are written after the row is complete.
                for (int c = 0; c < 3; ++c) labRow[x * 3 + static_cast<uint32_t>(c)] = sample(c, x, yy);
            }
        }
        // lab is set only in Lab mode. The count is in pixels, and the output is already in the
        // raster's B,G,R order.
        if (lab) cmsDoTransform(lab->transform, labRow.data(), dst, width);
    }
    return out;
}

}  // namespace vx::codecs
