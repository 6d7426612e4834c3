/*
 * Turns a channel's scale, offset, trigger level and cursor values into short texts. The functions
 * take the channel's probe from probeOf, convert input volts with it where needed and print into
 * the caller's buffer. The returned view points into that buffer, so it is good until the buffer
 * is written again or goes away.
 */
#include "graph/ChannelTexts.h"

#include <algorithm>
#include <cstdio>

#include "types/FixedText.h"

namespace kvx::channeltext {

std::string_view scaleLabel(char* buffer, std::size_t size, const ChannelView& channel) {
    const Probe probe = probeOf(channel);
    if (probe.kind == ProbeKind::None)
        return printedText(buffer, size, std::snprintf(buffer, size, "%.1f", channel.voltsPerDiv));
    if (probe.kind == ProbeKind::X10)
        return printedText(buffer, size, std::snprintf(buffer, size, "%2.0f", channel.voltsPerDiv * 10.0));
    // Other probes give divisions such as 1.25 bar or 500 A: three digits say them.
    return printedText(buffer, size, std::snprintf(buffer, size, "%.3g", probe.span(channel.voltsPerDiv)));
}

std::string_view scaleTip(char* buffer, std::size_t size, const ChannelView& channel) {
    const Probe probe = probeOf(channel);
    // The formats end in a space, which separates the number from the unit: "0.2 V".
    const char* number = probe.kind == ProbeKind::None ? "%.1f " : (probe.kind == ProbeKind::X10 ? "%.0f " : "%.3g ");
    std::string_view text = formatQuantity(buffer, size, number, probe.span(channel.voltsPerDiv), probe.unitText());
    const std::size_t used = text.size();
    // The suffix starts on the first text's terminating null, so the two parts join without a gap.
    const int n = std::snprintf(buffer + used, size - used, "/div");
    return printedText(buffer, size, static_cast<int>(used) + n);
}

std::string_view zeroLineLabel(char* buffer, std::size_t size, const ChannelView& channel) {
    const Probe probe = probeOf(channel);
    // An offset is a distance and goes through span, while levelLabel converts a level on the
    // input with value.
    return formatQuantity(buffer, size, "%7.2f ", probe.span(channel.offset), probe.unitText());
}

std::string_view levelLabel(char* buffer, std::size_t size, const ChannelView& channel, double levelVolts) {
    const Probe probe = probeOf(channel);
    return formatQuantity(buffer, size, "%7.2f ", probe.value(levelVolts), probe.unitText());
}

std::string_view readout(char* buffer, std::size_t size, std::string_view name, double value,
                         const ChannelView& channel) {
    const Probe probe = probeOf(channel);
    // A string_view need not end in a null, so its length is passed as the precision.
    const int n = std::snprintf(buffer, size, "%.*s = ", static_cast<int>(name.size()), name.data());
    const std::size_t used = printedText(buffer, size, n).size();
    const std::string_view rest = formatQuantity(buffer + used, size - used, "%7.2f", value, probe.unitText());
    return std::string_view(buffer, used + rest.size());
}

}  // namespace kvx::channeltext
