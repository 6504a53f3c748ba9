/*
 * Moves numbers and value bytes between streams and memory, where they are held little-endian, and
 * reverses them only for tboMotorola; tboIntel and tboUnknown both pass bytes through as they are.
 * The word and long writers lay out little-endian bytes and leave the turn to WriteOrdered, while
 * their readers assemble the value straight from the bytes. The NormaliseByteOrder pair makes the
 * same turn afterwards, piece by piece, on data already copied as a block.
 */
#include "metadata/tif_byte_order.h"

#include <algorithm>
#include <cstring>

namespace vx {

TTifByteOrder OtherByteOrder(TTifByteOrder order) {
    if (order == tboIntel) return tboMotorola;
    if (order == tboMotorola) return tboIntel;
    return tboUnknown;
}

void ReverseBytes(void* buffer, int64_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    if (count > 1) std::reverse(p, p + count);
}

int64_t ReadOrdered(TStream& stream, void* buffer, TTifByteOrder order, int64_t count) {
    int64_t n = stream.Read(buffer, count);
    // Only the n bytes that arrived are turned, so a read of 3 out of 4 leaves the fourth buffer
    // byte alone.
    if (order == tboMotorola && n > 0) ReverseBytes(buffer, n);
    return n;
}

void WriteOrdered(TStream& stream, const void* buffer, TTifByteOrder order, int64_t count) {
    if (order != tboMotorola || count <= 1) {
        stream.WriteBuffer(buffer, count);
        return;
    }
    // Values of up to 16 bytes are turned on the stack; longer ones need the heap copy.
    uint8_t small[16];
    std::vector<uint8_t> big;
    uint8_t* copy = small;
    if (count > static_cast<int64_t>(sizeof small)) {
        big.resize(static_cast<size_t>(count));
        copy = big.data();
    }
    std::memcpy(copy, buffer, static_cast<size_t>(count));
    ReverseBytes(copy, count);
    stream.WriteBuffer(copy, count);
}

bool ReadOrderedLong(TStream& stream, uint32_t& value, TTifByteOrder order) {
    uint8_t b[4];
    // On a short read value keeps what it held, though the stream may have moved on.
    if (stream.Read(b, 4) != 4) return false;
    value = order == tboMotorola ? (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                                       (static_cast<uint32_t>(b[2]) << 8) | b[3]
                                 : GetLE32(b);
    return true;
}

bool ReadOrderedWord(TStream& stream, uint16_t& value, TTifByteOrder order) {
    uint8_t b[2];
    if (stream.Read(b, 2) != 2) return false;
    value = order == tboMotorola ? static_cast<uint16_t>((b[0] << 8) | b[1]) : GetLE16(b);
    return true;
}

bool ReadOrderedByte(TStream& stream, uint8_t& value, TTifByteOrder) {
    return stream.Read(&value, 1) == 1;
}

void WriteOrderedLong(TStream& stream, uint32_t value, TTifByteOrder order) {
    uint8_t b[4];
    // 0x01020304 becomes 04 03 02 01 here; WriteOrdered writes that for Intel and 01 02 03 04 for
    // Motorola.
    PutLE32(b, value);
    WriteOrdered(stream, b, order, 4);
}

void WriteOrderedWord(TStream& stream, uint16_t value, TTifByteOrder order) {
    uint8_t b[2];
    PutLE16(b, value);
    WriteOrdered(stream, b, order, 2);
}

void WriteOrderedByte(TStream& stream, uint8_t value, TTifByteOrder) {
    stream.WriteBuffer(&value, 1);
}

int64_t NormaliseByteOrder(TStream& stream, TTifByteOrder order, int unit) {
    int64_t size = stream.Size();
    if (order != tboMotorola || unit < 2) return size;
    // Whole pieces per buffer, so no piece straddles two reads.
    const int64_t chunk = (10240 / unit) * unit;
    std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
    int64_t pos = 0;
    while (pos < size) {
        stream.SetPosition(pos);
        int64_t n = stream.Read(buffer.data(), std::min(chunk, size - pos));
        if (n <= 0) break;
        // With unit 4, ten bytes are turned as pieces of 4, 4 and 2.
        for (int64_t i = 0; i < n; i += unit) ReverseBytes(buffer.data() + i, std::min<int64_t>(unit, n - i));
        // The read moved the position on, so it goes back to overwrite the same bytes.
        stream.SetPosition(pos);
        stream.WriteBuffer(buffer.data(), n);
        pos += n;
    }
    stream.SetPosition(0);
    return size;
}

void NormaliseByteOrder(std::vector<uint8_t>& bytes, TTifByteOrder order, int unit) {
    if (order != tboMotorola || unit < 2) return;
    const size_t u = static_cast<size_t>(unit);
    for (size_t i = 0; i < bytes.size(); i += u) ReverseBytes(bytes.data() + i, std::min(u, bytes.size() - i));
}

}  // namespace vx
