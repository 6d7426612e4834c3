#pragma once

#include <atomic>
#include <cstdint>

#include "device/LoggerContract.h"
#include "types/ChannelView.h"

namespace kvx {

// The ranges the logger measures with, as the converter decodes by them: the
// codes last read from the logger (the divider read) or sent to it (the scale
// boxes), and the channels' x10 flags. Kept apart from the channel records on
// purpose: the records are the display's (Default View rewrites their volts per
// division without telling the logger), and stored values must not follow the
// display. One packed atomic word, so the converter thread takes a consistent
// set per packet without a lock.
//
// Bits 3k..3k+2: range code 1..4 of channel k; bit 24 + k: its x10 flag.
class DecoderRanges {
public:
    using Packed = std::uint32_t;

    DecoderRanges() : mPacked(allChannels(logger::kRangeCode2V)) {}

    // Converter thread: one consistent picture of all channels.
    Packed load() const { return mPacked.load(std::memory_order_acquire); }
    static std::uint8_t rangeCodeOf(Packed packed, int channel) {
        return static_cast<std::uint8_t>((packed >> (3 * channel)) & 7u);
    }
    static bool x10Of(Packed packed, int channel) { return ((packed >> (24 + channel)) & 1u) != 0; }
    std::uint8_t rangeCode(int channel) const { return rangeCodeOf(load(), channel); }
    bool x10(int channel) const { return x10Of(load(), channel); }

    // User-interface thread, the only writer.
    // The divider word as the logger reports it (divider code i = range code i + 1).
    void setFromDividerWord(std::uint16_t word) {
        Packed packed = load() & kX10Mask;
        for (int k = 0; k < logger::kMaxChannels; ++k)
            packed |= static_cast<Packed>(logger::dividerCodeOf(word, k) + 1u) << (3 * k);
        mPacked.store(packed, std::memory_order_release);
    }
    // A range command the logger accepted (code 1..4; others are ignored).
    void setRangeCode(int channel, std::uint8_t code) {
        if (channel < 0 || channel >= logger::kMaxChannels) return;
        if (code < logger::kRangeCode02V || code > logger::kRangeCode5V) return;
        Packed packed = load() & ~(Packed{7} << (3 * channel));
        mPacked.store(packed | static_cast<Packed>(code) << (3 * channel), std::memory_order_release);
    }
    // The x10 flags from the channel records (properties dialog, default view, file load).
    void setX10From(const ChannelViews& channels) {
        Packed packed = load() & ~kX10Mask;
        for (int k = 0; k < logger::kMaxChannels; ++k)
            if (channels[static_cast<std::size_t>(k)].hasX10()) packed |= Packed{1} << (24 + k);
        mPacked.store(packed, std::memory_order_release);
    }

private:
    static constexpr Packed kX10Mask = Packed{0xFF} << 24;
    static constexpr Packed allChannels(std::uint8_t code) {
        Packed packed = 0;
        for (int k = 0; k < logger::kMaxChannels; ++k) packed |= static_cast<Packed>(code) << (3 * k);
        return packed;
    }

    std::atomic<Packed> mPacked;
};

}  // namespace kvx
