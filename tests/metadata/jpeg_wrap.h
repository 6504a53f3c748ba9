#pragma once
// Test-side JPEG plumbing: take the Exif TIFF block out of a JPEG file and put another one in, so that the
// TIFF layer can be judged by exiftool and exiv2 before the document's own JPEG paths exist.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::testing {

struct JpegSegment {
    size_t at;      // the marker's position
    uint8_t code;   // the byte after FF
    size_t length;  // the length field (payload + 2)
};

inline std::vector<JpegSegment> JpegSegments(const std::vector<uint8_t>& j) {
    std::vector<JpegSegment> out;
    size_t p = 2;
    while (p + 4 <= j.size() && j[p] == 0xFF && j[p + 1] != 0xDA) {
        size_t len = (static_cast<size_t>(j[p + 2]) << 8) | j[p + 3];
        out.push_back({p, j[p + 1], len});
        p += 2 + len;
    }
    if (p + 1 < j.size() && j[p] == 0xFF) out.push_back({p, j[p + 1], 0});
    return out;
}

inline bool IsExifSegment(const std::vector<uint8_t>& j, const JpegSegment& s) {
    return s.code == 0xE1 && s.length >= 8 &&
           std::string(j.begin() + s.at + 4, j.begin() + s.at + 10) == std::string("Exif\0\0", 6);
}

inline std::vector<uint8_t> ExifTiffBlock(const std::vector<uint8_t>& j) {
    for (const auto& s : JpegSegments(j))
        if (IsExifSegment(j, s)) return {j.begin() + s.at + 10, j.begin() + s.at + 2 + s.length};
    return {};
}

// The JPEG with its Exif segments replaced by one carrying block (right after SOI and any APP0).
inline std::vector<uint8_t> WithExifTiffBlock(const std::vector<uint8_t>& j, const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out(j.begin(), j.begin() + 2);
    auto segs = JpegSegments(j);
    size_t rest = 2;
    bool placed = false;
    auto place = [&] {
        size_t len = block.size() + 8;
        out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)});
        out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
        out.insert(out.end(), block.begin(), block.end());
        placed = true;
    };
    for (const auto& s : segs) {
        if (s.code == 0xDA || s.length == 0) {
            rest = s.at;
            break;
        }
        if (!placed && s.code != 0xE0) place();
        if (!IsExifSegment(j, s)) out.insert(out.end(), j.begin() + s.at, j.begin() + s.at + 2 + s.length);
        rest = s.at + 2 + s.length;
    }
    if (!placed) place();
    out.insert(out.end(), j.begin() + rest, j.end());
    return out;
}

}  // namespace vx::testing
