/*
 * Gives codecs a cursor over bytes they do not own and a growing buffer for output. Reads of any
 * width go through one checked step that tests the length before moving on, and multi-byte values
 * are put together byte by byte, so the host's byte order and alignment do not matter.
 */
#pragma once
// Bounds-checked reading of a byte span and appending writes, in both byte orders. Every overrun raises
// ECodecError naming the format, so a parser never reads past what it was given.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

// Keeps only pointers to the data and the format name, so both must outlive the reader. pos_ never
// exceeds size_, which keeps Remaining from wrapping round.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size, const char* format) : data_(data), size_(size), format_(format) {}

    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    const uint8_t* Data() const { return data_; }

    void Seek(uint64_t pos) {
        // The end itself is a valid position; a read from there then fails.
        if (pos > size_) ThrowCorrupt(format_, "offset beyond the end of the file");
        pos_ = static_cast<size_t>(pos);
    }
    void Skip(uint64_t n) {
        if (n > Remaining()) ThrowCorrupt(format_, "unexpected end of file");
        pos_ += static_cast<size_t>(n);
    }
    const uint8_t* Take(uint64_t n) {
        // Comparing with what remains, and not adding n to the position, avoids overflow for huge
        // counts. The returned pointer leads into the caller's data.
        if (n > Remaining()) ThrowCorrupt(format_, "unexpected end of file");
        const uint8_t* p = data_ + pos_;
        pos_ += static_cast<size_t>(n);
        return p;
    }
    uint8_t U8() { return *Take(1); }
    uint16_t U16LE() {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    uint32_t U32LE() {
        const uint8_t* p = Take(4);
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    uint16_t U16BE() {
        const uint8_t* p = Take(2);
        return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    const char* format_;
};

class ByteWriter {
public:
    // Hands out the buffer itself, so an encoder can move the result out without a copy.
    std::vector<uint8_t>& Bytes() { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16LE(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32LE(uint32_t v) {
        U16LE(static_cast<uint16_t>(v));
        U16LE(static_cast<uint16_t>(v >> 16));
    }
    void Append(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void Append(const std::string& s) { Append(s.data(), s.size()); }
    void Fill(uint8_t v, size_t n) { bytes_.insert(bytes_.end(), n, v); }
    // Overwrites four bytes that must already have been written, for values known only later; it
    // does not extend the buffer.
    void PatchU32LE(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace vx::codecs
