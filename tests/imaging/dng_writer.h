#pragma once
// A small DNG written with libtiff, for the RAW tests and benchmarks (no camera file is shipped).
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::testing {

// A DNG of 16-bit RGGB sensor data, the left half red and the right half blue.
inline bool WriteDng(const std::string& path, int width = 64, int height = 48) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    const uint8_t version[4] = {1, 4, 0, 0};
    const uint16_t repeat[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const uint32_t white = 4095;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(t, TIFFTAG_MAKE, "Vendrix");
    TIFFSetField(t, TIFFTAG_MODEL, "Test");
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Vendrix Test");
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
    std::vector<uint16_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int site = (y & 1) * 2 + (x & 1);  // 0 red, 1 and 2 green, 3 blue
            const bool left = x < width / 2;
            row[static_cast<size_t>(x)] =
                static_cast<uint16_t>(site == 0 ? (left ? 3600 : 200) : site == 3 ? (left ? 200 : 3600) : 400);
        }
        TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(t);
    return true;
}

}  // namespace vx::testing
