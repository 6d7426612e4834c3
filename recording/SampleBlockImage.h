#pragma once

#include <cstdint>
#include <span>

#include "types/SampleBlock.h"

namespace kvx {

// The 7240-byte little-endian image of a SampleBlock, field by field:
//      0  3584 x u16 samples
//   7168  8 ObdSlots: PID, data A..D
//   7208  8 x u16 per-channel minimum
//   7224  8 x u16 per-channel maximum
void encodeSampleBlock(const SampleBlock& block, std::span<std::uint8_t, kSampleBlockBytes> out);
void decodeSampleBlock(std::span<const std::uint8_t, kSampleBlockBytes> in, SampleBlock& block);

}  // namespace kvx
