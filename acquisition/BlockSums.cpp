#include "acquisition/BlockSums.h"

#include <cstddef>

#include "types/SampleBlock.h"

namespace kvx {

BlockSums sumLanes(const std::uint16_t* samples) {
    // Eight lanes a step, in plain arrays the compiler keeps in registers.
    std::array<std::int32_t, 8> sum{};
    std::array<std::int64_t, 8> squares{};
    for (std::size_t i = 0; i < logger::kSamplesPerPacket; i += 8) {
        for (std::size_t j = 0; j < 8; ++j) {
            const std::int32_t v = static_cast<std::int32_t>(samples[i + j] & 0x7FFF) - kStoredZero;
            sum[j] += v;
            squares[j] += static_cast<std::int64_t>(v * v);
        }
    }
    return BlockSums{sum, squares};
}

}  // namespace kvx
