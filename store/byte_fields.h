#pragma once

#include <libdeflate.h>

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

// The CRC-32 of zlib and PNG, through libdeflate, which folds it with the processor's carry-less multiply:
// about 10 GB/s here, four times zlib's table, and a Life-Graph pass checks over a hundred megabytes.
// `crc` is the check of the bytes before these, 0 for none, so that pieces can be checked one after another.
inline uint32_t crc32Of(const unsigned char* bytes, size_t count, uint32_t crc = 0) {
    return libdeflate_crc32(crc, bytes, count);
}

}  // namespace store
