/*
 * Builds numbers out of single bytes, the one at the lowest address least significant, and splits
 * them up the same way. Because only shifts are used, the result depends neither on the host's
 * byte order nor on how the pointer is aligned. The wider, signed and floating forms rest on the
 * unsigned ones.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kvx::le {

// Field-by-field access to little-endian byte images (files, packets, records).
// Callers check the bounds of the image; these read or write exactly the bytes named.

inline std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; p[3] << 24 done in int could reach the sign bit. Bytes 78
// 56 34 12 give 0x12345678.
inline std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t getU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(getU32(p)) | (static_cast<std::uint64_t>(getU32(p + 4)) << 32);
}
inline std::int32_t getI32(const std::uint8_t* p) { return static_cast<std::int32_t>(getU32(p)); }
inline double getF64(const std::uint8_t* p) { return std::bit_cast<double>(getU64(p)); }

inline void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putI32(std::uint8_t* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }
// Stores the bit pattern, not a converted value, so getF64 gives back the same double.
inline void putF64(std::uint8_t* p, double v) { putU64(p, std::bit_cast<std::uint64_t>(v)); }

}  // namespace kvx::le
