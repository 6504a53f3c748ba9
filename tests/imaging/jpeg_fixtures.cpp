/*
 * Makes JPEG test inputs by running command-line tools, and takes JPEG byte streams apart without
 * a codec. A generated picture goes from a PPM file in the caller's temporary directory through
 * cjpeg into a byte vector, so the next call may overwrite the files behind it. The segment
 * inserter and the two readers rely on one layout: after the two-byte SOI, each marker is followed
 * by a big-endian length that counts itself but not the marker.
 */
#include "jpeg_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vx::testing {

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Turns a non-zero exit status into an exception, so a missing tool stops the test at the fixture
// rather than at a later comparison.
static void Run(const std::string& command) {
    int status = 0;
    RunCommand(command + " 2>&1", &status);
    if (status != 0) throw std::runtime_error("command failed: " + command);
}

std::string MakePpm(const TempDir& dir, int width, int height, const std::string& name) {
    const std::string path = dir.file(name);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Plasma with a fixed seed: colourful, every block has AC energy, reproducible.
    Run("convert -seed 7 -size " + size + " plasma: -depth 8 ppm:" + path);
    return path;
}

Bytes MakeJpeg(const TempDir& dir, int width, int height, const std::string& cjpegOptions) {
    const std::string ppm = MakePpm(dir, width, height);
    const std::string out = dir.file("made.jpg");
    Run("cjpeg -quality 85 " + cjpegOptions + " -outfile " + out + " " + ppm);
    return ReadAll(out);
}

static Bytes Segment(uint8_t marker, const std::string& payload) {
    // A 314-byte payload gives 316, stored as 01 3C; the whole segment takes 318 bytes.
    const size_t len = payload.size() + 2;
    Bytes s(len + 2);
    s[0] = 0xFF;
    s[1] = marker;
    s[2] = static_cast<uint8_t>(len >> 8);
    s[3] = static_cast<uint8_t>(len & 0xFF);
    std::copy(payload.begin(), payload.end(), s.begin() + 4);
    return s;
}

Bytes WithExtraSegments(const Bytes& jpeg) {
    // Little-endian TIFF with one IFD entry: Orientation (274), SHORT, 1, value 6.
    const std::string exif =
        std::string("Exif\0\0", 6) + std::string("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    std::string icc = std::string("ICC_PROFILE\0\x01\x01", 14);
    for (int i = 0; i < 300; ++i) icc.push_back(static_cast<char>(i * 7));
    const std::string app13 = std::string("Photoshop 3.0\0", 14) + "8BIM\x04\x04\0\0\0\0\0\0";
    size_t at = 2;
    // The APP0 length sits at offset 4 and counts from there, so a 16-byte header puts the
    // insertion point at 20.
    if (jpeg.size() > 4 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = 4 + (jpeg[4] << 8 | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
    for (const Bytes& s : {Segment(0xE1, exif), Segment(0xE2, icc), Segment(0xED, app13),
                           Segment(0xFE, std::string("made by the tests\xff\0binary", 25))}) {
        out.insert(out.end(), s.begin(), s.end());
    }
    out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    return out;
}

std::vector<Bytes> ExtraSegments(const Bytes& jpeg) {
    std::vector<Bytes> segments;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        // Entropy-coded data follows SOS and cannot be walked by segment lengths.
        if (marker == 0xDA) break;
        const size_t len = jpeg[pos + 2] << 8 | jpeg[pos + 3];
        if (pos + 2 + len > jpeg.size()) break;
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
            Bytes s{marker};
            s.insert(s.end(), jpeg.begin() + static_cast<long>(pos + 4),
                     jpeg.begin() + static_cast<long>(pos + 2 + len));
            segments.push_back(s);
        }
        pos += 2 + len;
    }
    return segments;
}

Bytes DecodeWithDjpeg(const TempDir& dir, const Bytes& jpeg) {
    const std::string in = dir.file("judge.jpg");
    WriteAll(in, jpeg);
    int status = 0;
    // The picture arrives on stdout, so stderr is dropped here instead of being merged into it.
    const std::string out = RunCommand("djpeg -pnm " + in + " 2>/dev/null", &status);
    if (status != 0) return {};
    return Bytes(out.begin(), out.end());
}

std::pair<int, int> FrameSize(const Bytes& jpeg) {
    size_t pos = 2;
    while (pos + 9 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        const size_t len = jpeg[pos + 2] << 8 | jpeg[pos + 3];
        // C4, C8 and CC lie in the SOF range but are not frame headers. In a real one, height
        // precedes width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {jpeg[pos + 7] << 8 | jpeg[pos + 8], jpeg[pos + 5] << 8 | jpeg[pos + 6]};
        pos += 2 + len;
    }
    return {0, 0};
}

}  // namespace vx::testing
