#pragma once
// The seven lossless JPEG transformations, on the encoded file: no pixel is decoded or re-encoded.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

class TJpegProgressMonitor;

// Values in this order are part of the interface (the effect processor's quarter turns are 4, 5 and 6).
enum TLosslessOperation {
    loFlipHorizontal = 0,  // mirror left to right
    loFlipVertical = 1,    // upside down
    loTranspose = 2,       // across the upper-left to lower-right diagonal
    loTransverse = 3,      // across the upper-right to lower-left diagonal
    loRotate90 = 4,        // clockwise
    loRotate180 = 5,
    loRotate270 = 6
};

// The lossless module's code of an operation (1..7; 0, no transformation, is never used).
int LosslessOperationCode(TLosslessOperation operation);

// Returns the transformed JPEG file. Partial edge blocks that cannot stay in place are dropped; every APPn and
// COM segment is copied byte for byte. Raises EJPEG for a library error or when nothing would be left; a cancel
// from the monitor's report rethrows what the report raised.
std::vector<uint8_t> LosslessTransformJpeg(const uint8_t* data, size_t size, TLosslessOperation operation,
                                           TJpegProgressMonitor* monitor = nullptr);

}  // namespace vx
