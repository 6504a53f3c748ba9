#pragma once
// Byte-order primitives of the TIFF layer. Values are held little-endian per component in memory; these
// convert when a big-endian (Motorola) structure is read or written.
#include <cstdint>
#include <vector>

#include "platform/rtl/stream.h"

namespace vx {

enum TTifByteOrder : uint8_t { tboUnknown = 0, tboIntel = 1, tboMotorola = 2 };

// The other order (Intel <-> Motorola); tboUnknown stays.
TTifByteOrder OtherByteOrder(TTifByteOrder order);

void ReverseBytes(void* buffer, int64_t count);
// Reads up to count bytes and reverses those actually read when order is Motorola; returns the count read.
int64_t ReadOrdered(TStream& stream, void* buffer, TTifByteOrder order, int64_t count);
// Reverses a copy for Motorola and writes it (the caller's buffer is left as it was).
void WriteOrdered(TStream& stream, const void* buffer, TTifByteOrder order, int64_t count);

// One unsigned number in the given order; false when the stream ended first.
bool ReadOrderedLong(TStream& stream, uint32_t& value, TTifByteOrder order);
bool ReadOrderedWord(TStream& stream, uint16_t& value, TTifByteOrder order);
bool ReadOrderedByte(TStream& stream, uint8_t& value, TTifByteOrder order);
void WriteOrderedLong(TStream& stream, uint32_t value, TTifByteOrder order);
void WriteOrderedWord(TStream& stream, uint16_t value, TTifByteOrder order);
void WriteOrderedByte(TStream& stream, uint8_t value, TTifByteOrder order);

// For Motorola: reverses every piece of unit bytes from the stream's start in place (a shorter last piece
// whole). Returns the stream's size; does nothing else for other orders or a unit below 2.
int64_t NormaliseByteOrder(TStream& stream, TTifByteOrder order, int unit);
// The same over bytes in memory.
void NormaliseByteOrder(std::vector<uint8_t>& bytes, TTifByteOrder order, int unit);

// Little-endian helpers for value bytes in memory.
inline uint16_t GetLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace vx
