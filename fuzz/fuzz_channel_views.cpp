// Channel records come from recording files: any 712 bytes must read into
// records that are safe to compute with and that write back unchanged.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "types/ChannelView.h"
#include "types/VoltsPerDivision.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kvx::kChannelViewBlockBytes> block{};
    std::memcpy(block.data(), data, size < block.size() ? size : block.size());
    kvx::ChannelViews views{};
    kvx::readChannelViews(block, views);
    for (const kvx::ChannelView& v : views) {
        if (kvx::logger::rangeCodeOf(v.voltsPerDiv) == kvx::logger::kNoRangeCode || !std::isfinite(v.offset) || !std::isfinite(v.spare)) std::abort();
        if (v.commentText().size() > 40 || v.shortNameText().size() > 10) std::abort();
    }
    std::array<std::uint8_t, kvx::kChannelViewBlockBytes> again{};
    kvx::writeChannelViews(views, again);
    kvx::ChannelViews reread{};
    kvx::readChannelViews(again, reread);
    if (!(reread == views)) std::abort();
    return 0;
}
