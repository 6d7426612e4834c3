/*
 * Looks up the probes of a math channel's two sources and uses them twice: gains and offsets go
 * into the description of a fill, unit texts are combined into the unit of the result.
 */
#include "graph/MathChannel.h"

#include <cmath>

namespace kvx {
namespace {

// An index past the last channel reads the first channel's record, so the lookup stays inside the
// array. mathFillOf still passes on the index as given, which lets the fill see that there is no
// such source.
const ChannelView& source(const std::array<ChannelView, logger::kMaxChannels>& channels, std::uint8_t index) {
    return channels[index < channels.size() ? index : 0];
}

}  // namespace

MathFill mathFillOf(const MathChannel& math, const std::array<ChannelView, logger::kMaxChannels>& channels,
                    double ratio, double plotRows) {
    MathFill fill;
    fill.enabled = math.enabled;
    fill.operation = math.operation;
    fill.sourceA = math.sourceA;
    fill.sourceB = math.sourceB;
    const Probe a = probeOf(source(channels, math.sourceA));
    const Probe b = probeOf(source(channels, math.sourceB));
    fill.gainA = a.gain;
    fill.offsetA = a.offset;
    fill.gainB = b.gain;
    fill.offsetB = b.offset;
    fill.zeroY = static_cast<std::int32_t>(std::lround(math.zeroY * ratio));
    fill.unitsPerPixel = math.unitsPerDiv * 8 / plotRows;
    return fill;
}

std::string_view mathChannelUnit(const MathChannel& math,
                                 const std::array<ChannelView, logger::kMaxChannels>& channels,
                                 std::array<char, kProbeUnitBytes + 1>& buffer) {
    const Probe a = probeOf(source(channels, math.sourceA));
    const Probe b = probeOf(source(channels, math.sourceB));
    return mathUnit(buffer.data(), buffer.size(), math.operation, a.unitText(), b.unitText());
}

}  // namespace kvx
