/*
 * Handles the math channel's texts, compares definitions and finds the unit. Without a unit of the
 * user's own, both source indices pass through mathSource and probeOf, and mathUnit combines the
 * resulting units.
 */
#include "types/MathChannel.h"

#include "types/FixedText.h"

namespace kvx {

std::string_view MathChannel::nameText() const { return fixedText(name); }
void MathChannel::setName(std::string_view text) { storeUtf8(name, text); }
std::string_view MathChannel::ownUnitText() const { return fixedText(unit); }
void MathChannel::setOwnUnit(std::string_view text) { storeUtf8(unit, text); }

bool sameDefinition(const MathChannel& a, const MathChannel& b) {
    // Only zeroY is evened out in the copy, so a field added to MathChannel takes part in the
    // comparison without a change here.
    MathChannel placed = b;
    placed.zeroY = a.zeroY;
    return a == placed;
}

const ChannelView& mathSource(const std::array<ChannelView, logger::kMaxChannels>& channels, std::uint8_t index) {
    return channels[index < channels.size() ? index : 0];
}

std::string_view mathChannelUnit(const MathChannel& math,
                                 const std::array<ChannelView, logger::kMaxChannels>& channels,
                                 std::array<char, kProbeUnitBytes + 1>& buffer) {
    if (!math.ownUnitText().empty()) {
        // Copied so that the returned view points into the caller's buffer on both paths.
        buffer = math.unit;
        return fixedText(buffer);
    }
    const Probe a = probeOf(mathSource(channels, math.sourceA));
    const Probe b = probeOf(mathSource(channels, math.sourceB));
    return mathUnit(buffer.data(), buffer.size(), math.operation, a.unitText(), b.unitText());
}

}  // namespace kvx
