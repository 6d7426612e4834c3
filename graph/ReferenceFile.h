#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "graph/ReferenceTrace.h"

namespace kvx {

// The bytes of a reference file, little-endian:
//   0  "KVXREF"            magic
//   6  u16 version         1
//   8  u8  channel         0..7
//   9  u8  flags           bit 0: aligned at a trigger point; the others 0
//  10  u16 name length     at most 40
//  12  u32 sample period   microseconds: 2, 4, 8 or 16
//  16  u32 trigger time    microseconds from the first sample
//  20  u32 sample count    1 .. 2^20
//  24  name (UTF-8), then the samples (u16 each)
//  end u32 checksum        FNV-1a over every byte before it
namespace referencefile {

inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 24;

std::vector<std::uint8_t> encode(const ReferenceTrace& trace);
// Nothing unless the bytes are a whole, undamaged file of this version.
std::optional<ReferenceTrace> decode(std::span<const std::uint8_t> bytes);

}  // namespace referencefile
}  // namespace kvx
