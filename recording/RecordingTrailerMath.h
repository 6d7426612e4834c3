#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "types/MathChannel.h"

namespace kvx {

// The trailer's math record (tag 7): the math channel's definition.
// Layout (little-endian), 26 bytes and the two texts:
//    0  u8 flags: bit 0 enabled (other bits: a later program's, ignored)
//    1  u8 operation (MathOperation's number)
//    2  u8 source A, u8 source B (0-based channels)
//    4  u32 colour (as a channel record's)
//    8  f64 quantity per division
//   16  f64 zero line's divisions above the plot's centre (below: negative)
//   24  u8 name length, the name (at most 10 bytes of UTF-8, no NUL)
//       u8 unit length, the user's own unit (at most 8 bytes, no NUL; 0: the sources')
// The layout is fixed: a later program that needs more writes another tag.
std::vector<std::uint8_t> mathRecordImage(const MathChannel& math);

enum class MathRecordStatus {
    read,
    // A definition this program cannot compute (an operation it does not
    // know, a source past the eight channels: a later program's): the record
    // alone is left aside, the rest of the trailer still reads.
    unknown,
    // A length that does not add up, a text too long or with a NUL, a scale
    // that is not a positive number, a zero line that is not a number: the
    // trailer is damaged, as with any other record that does not hold.
    damaged,
};
// `out` is written only when read.
MathRecordStatus readMathRecord(std::span<const std::uint8_t> in, MathChannel& out);

}  // namespace kvx
