/*
 * Packs and unpacks a whole zlib stream in memory. Packing is one call into a buffer sized for the
 * worst case; unpacking pulls blocks from the source and loops until zlib reports the end. Both
 * turn zlib's result codes into exceptions.
 */
#include "platform/persist/zlib_stream.h"

#include <zlib.h>

namespace vx {

std::vector<uint8_t> DeflateFastest(const std::vector<uint8_t>& plain) {
    // Goes into compress2 as the buffer's capacity and comes back as the packed length, hence the
    // resize below.
    uLongf bound = compressBound(static_cast<uLong>(plain.size()));
    std::vector<uint8_t> out(bound);
    int rc = compress2(out.data(), &bound, plain.data(), static_cast<uLong>(plain.size()), Z_BEST_SPEED);
    if (rc != Z_OK) throw EWriteError("Compression error " + std::to_string(rc));
    out.resize(bound);
    return out;
}

std::vector<uint8_t> InflateStream(TStream& in, int64_t maxSize) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EZlibError("Decompression error: cannot start");
    std::vector<uint8_t> out;
    uint8_t input[10240];
    uint8_t chunk[65536];
    int rc = Z_OK;
    try {
        while (rc != Z_STREAM_END) {
            if (z.avail_in == 0) {
                // Reads ahead in blocks, so the source may be left positioned past the end of the
                // zlib data.
                int64_t n = in.Read(input, sizeof input);
                if (n <= 0) throw EZlibError("Decompression error: the data ends early");
                z.next_in = input;
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) throw EZlibError("Decompression error " + std::to_string(rc));
            size_t produced = sizeof chunk - z.avail_out;
            // Tested before the insert, so out never grows past maxSize; exactly maxSize bytes
            // pass.
            if (static_cast<int64_t>(out.size() + produced) > maxSize)
                throw EZlibError("Decompression error: the data inflates beyond the limit");
            out.insert(out.end(), chunk, chunk + produced);
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    return out;
}

}  // namespace vx
