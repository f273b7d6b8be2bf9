#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace store {

// The numbers of the side files (the redo file, the draft) are little-endian, whatever the machine.
inline void putLittle(unsigned char* at, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint64_t getLittle(const unsigned char* at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint64_t{at[i]} << (8 * i);
    return value;
}

// The CRC-32 of zlib and PNG, through zlib, which checks megabytes a second many times over a plain loop.
inline uint32_t crc32Of(const unsigned char* bytes, size_t count) {
    return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

}  // namespace store
