#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "acquisition/BlockIndex.h"
#include "acquisition/FillParams.h"
#include "acquisition/LaneRange.h"

namespace kvx {

// The fill's arithmetic on one block: folding a stretch of its samples into a
// column's running range, and the column's client y values.

// Folds flat samples [begin, end) of one block (begin a multiple of n) into
// `into`, lane c < n for channel c.
void mergeSamples(const std::uint16_t* samples, std::size_t begin, std::size_t end, std::uint32_t n,
                  LaneRange& into);

// The same for block `slot` of the ring, taking what lies wholly inside the
// stretch from the block index where there is one: only the samples of the
// parts or cuts the stretch's ends fall in are read raw.
void mergeBlockRange(const SampleBlock& block, const BlockIndex* index, std::uint32_t slot, std::size_t begin,
                     std::size_t end, std::uint32_t n, LaneRange& into);

// Client y of stored values, lane c on channel c's scale, for the lanes below
// n (the others may be left as they were); bit 15 (x10) is ignored.
void yOfLanes(const FillScale& scale, const LaneRange::Lanes& values, std::uint32_t n,
              std::array<std::int32_t, 8>& ys);

}  // namespace kvx
