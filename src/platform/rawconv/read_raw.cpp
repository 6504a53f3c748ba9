// The RAW converter module: one entry point over LibRaw, loaded by the program only around a conversion.
// The program never links LibRaw itself.
#include <libraw/libraw.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Raw frames above this are refused before unpacking: sidecars and files are outside data.
constexpr uint64_t kMaxRawPixels = uint64_t{1} << 28;

bool FinitePositive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

}  // namespace

// 0 on success; the output is an 8-bit binary PPM.
extern "C" __attribute__((visibility("default"))) int read_raw(const char* in, const char* out, int ahd, int half,
                                                               int autoWB, int cameraWB, int quick, float gamma,
                                                               float brightness, float red, float green, float blue) {
    if (!in || !out) return 1;
    if (!FinitePositive(gamma) || !FinitePositive(brightness) || !FinitePositive(red) || !FinitePositive(green) ||
        !FinitePositive(blue))
        return 2;
    try {
        auto raw = std::make_unique<LibRaw>();
        libraw_output_params_t& p = raw->imgdata.params;
        p.user_qual = quick ? 0 : ahd ? 3 : 1;  // linear, AHD, VNG
        p.half_size = half ? 1 : 0;
        p.use_auto_wb = autoWB ? 1 : 0;
        p.use_camera_wb = cameraWB ? 1 : 0;
        p.gamm[0] = gamma;
        p.gamm[1] = 0;  // a pure power curve, no linear toe
        p.bright = brightness;
        p.output_bps = 8;
        p.output_tiff = 0;
        if (raw->open_file(in) != LIBRAW_SUCCESS) return 3;
        const libraw_image_sizes_t& s = raw->imgdata.sizes;
        if (static_cast<uint64_t>(s.raw_width) * s.raw_height > kMaxRawPixels) return 4;
        if (raw->unpack() != LIBRAW_SUCCESS) return 5;
        if (raw->dcraw_process() != LIBRAW_SUCCESS) return 6;
        // The scales act on the linear output colours, before the writer's curve.
        if (red != 1.0f || green != 1.0f || blue != 1.0f) {
            const float scale[3] = {red, green, blue};
            const uint64_t n = static_cast<uint64_t>(raw->imgdata.sizes.iwidth) * raw->imgdata.sizes.iheight;
            for (uint64_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) {
                    const float v = raw->imgdata.image[i][c] * scale[c];
                    raw->imgdata.image[i][c] = static_cast<uint16_t>(v > 65535.0f ? 65535.0f : v);
                }
        }
        if (raw->dcraw_ppm_tiff_writer(out) != LIBRAW_SUCCESS) return 7;
        return 0;
    } catch (...) {
        return 8;
    }
}
