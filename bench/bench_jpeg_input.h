#pragma once
// The 6000 x 4000 JPEG the JPEG benchmarks share: VX_BENCH_JPEG names a file, otherwise a photo-like picture
// is made once with Debian's tools (ImageMagick's plasma through cjpeg, quality 90, 4:2:0) and removed at exit.
// An empty path means no input could be had; benchmarks then skip.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/stream.h"

namespace vxbench {

struct JpegInput {
    std::string path;
    std::vector<uint8_t> bytes;
};

inline const JpegInput& BenchJpegInput() {
    static JpegInput input = [] {
        JpegInput in;
        if (const char* env = std::getenv("VX_BENCH_JPEG")) {
            in.path = env;
        } else {
            char name[] = "/tmp/vx_bench_jpeg_XXXXXX";
            const int fd = mkstemp(name);
            if (fd < 0) return in;
            close(fd);
            static std::string made = name;
            std::atexit([] { unlink(made.c_str()); });
            const std::string command =
                "convert -seed 7 -size 6000x4000 plasma: ppm:- | cjpeg -quality 90 -outfile " + made;
            if (std::system(command.c_str()) != 0) return in;
            in.path = made;
        }
        in.bytes = vx::ReadFileBytes(in.path);
        return in;
    }();
    return input;
}

}  // namespace vxbench
