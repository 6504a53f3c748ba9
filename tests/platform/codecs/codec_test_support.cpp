/*
 * Makes test pictures from arithmetic alone and moves pixels between rasters, files and shell
 * tools, so that a codec's result can be set against another decoder's. The common form is a flat
 * run of r, g, b bytes in reading order: RgbOf produces it from a raster, JudgeRgb returns it from
 * an outside decoder, and WritePpm puts a header before it. Each JudgeRgb call works in its own
 * temporary directory, so calls share no files.
 */
#include "codec_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vx::codecs::testing {

Raster PatternRaster(int width, int height, int bpp, bool grey) {
    Raster r;
    if (bpp <= 8) {
        const int n = 1 << bpp;
        if (grey) {
            r.palette = GreyPalette(n);
        } else {
            // The casts wrap the values into a byte: entry 20 gets 751 - 512 = 239 first and 255 -
            // 260 = -5, stored as 251, second. Because 37 is odd, the first component differs for
            // all 256 possible entries, so a wrong index shows up as a wrong colour.
            for (int i = 0; i < n; ++i)
                r.palette.push_back({static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(255 - i * 13),
                                     static_cast<uint8_t>((i * 91) & 0xFF)});
        }
        r.grey = grey;
    }
    r.Allocate(width, height, bpp);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (bpp <= 8) {
                // The modulus keeps the index inside the palette: at 4 bits, pixel (2, 1) gets 6 +
                // 5 + 2 = 13.
                r.SetIndex(x, y, (x * 3 + y * 5 + x * y) % (1 << bpp));
            } else {
                // Three bytes are written per pixel, so a depth above 8 has to be 24 here.
                uint8_t* p = r.Row(y) + x * 3;
                p[0] = static_cast<uint8_t>(x * 7 + y);
                p[1] = static_cast<uint8_t>(y * 11 + 3);
                p[2] = static_cast<uint8_t>((x * y) ^ 0x5A);
            }
        }
    return r;
}

std::vector<uint8_t> RgbOf(const Raster& image) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const RgbColor c = image.Color(x, y);
            out.push_back(c.r), out.push_back(c.g), out.push_back(c.b);
        }
    return out;
}

std::vector<uint8_t> JudgeRgb(const std::string& path, int width, int height, const std::string& frame) {
    vx::testing::TempDir dir;
    const std::string out = dir.file("judge.rgb");
    int status = 0;
    vx::testing::RunCommand("convert '" + path + "[" + frame + "]' -depth 8 rgb:'" + out + "' 2>/dev/null", &status);
    if (status != 0) return {};
    std::vector<uint8_t> bytes = ReadBytes(out);
    // Raw rgb output carries no dimensions, so the byte count is the one check on size. A picture
    // of another size gives an empty result, though swapped width and height would pass.
    if (bytes.size() != static_cast<size_t>(width) * height * 3) return {};
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WritePpm(const std::string& path, const Raster& image) {
    std::vector<uint8_t> bytes;
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    bytes.assign(header.begin(), header.end());
    const std::vector<uint8_t> rgb = RgbOf(image);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    WriteBytes(path, bytes);
}

std::string Run(const std::string& command) {
    int status = 0;
    std::string out = vx::testing::RunCommand(command, &status);
    // A failed expectation does not stop the test, so the output is still returned.
    EXPECT_EQ(status, 0) << command;
    return out;
}

}  // namespace vx::codecs::testing
