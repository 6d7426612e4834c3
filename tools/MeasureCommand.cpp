#include "tools/MeasureCommand.h"

#include <array>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "export/ExportSelection.h"
#include "export/RecordingSource.h"
#include "measure/ChannelUnits.h"
#include "measure/MeasureText.h"
#include "measure/SpanMeasurement.h"
#include "platform/Cp1250.h"

namespace kvx::cli {
namespace {

using measure::ChannelMeasurement;
using measure::Quantity;

// One pass over the selected blocks, each block a run of its selected samples.
template <typename Add>
void eachRun(RecordingSource& source, const ExportSelection& selection, Add add) {
    BlockCursor cursor(source.file(), selection.firstBlock, selection.endBlock);
    for (auto chunk = cursor.next(); !chunk.empty(); chunk = cursor.next()) {
        for (std::size_t k = 0; k < chunk.size(); ++k) {
            const auto [from, end] = selection.sampleRange(cursor.chunkFirstBlock() + k);
            add(measure::BlockRun{&chunk[k], nullptr, 0, ~std::uint32_t{0}, 1, from, end, selection.channelCount});
        }
    }
}

std::string channelName(const RecordingHeader& header, std::uint32_t channel) {
    const std::string name = cp1250ToUtf8(header.channels[channel].shortNameText());
    return name.empty() ? "CH" + std::to_string(channel + 1) : name;
}

std::string jsonOf(const RecordingHeader& header, const ExportSelection& selection,
                   const std::array<ChannelMeasurement, logger::kMaxChannels>& results) {
    nlohmann::ordered_json out;
    auto& channels = out["channels"] = nlohmann::ordered_json::array();
    for (std::uint32_t c : selection.channels) {
        nlohmann::ordered_json channel;
        channel["channel"] = c + 1;
        channel["name"] = channelName(header, c);
        const Probe probe = probeOf(header.channels[c]);
        channel["unit"] = std::string(probe.unitText());
        for (Quantity q : measure::kAllQuantities) {
            const measure::Value value = measure::inChannelUnits(q, results[c], probe);
            auto& field = channel[std::string(measure::jsonKey(q))];
            if (!value.measured()) field = nullptr;
            else if (q == Quantity::edges) field = static_cast<std::uint64_t>(value.value);
            else field = value.value;
        }
        channels.push_back(std::move(channel));
    }
    return out.dump(2) + "\n";
}

std::string textOf(const RecordingHeader& header, const ExportSelection& selection,
                   const std::array<ChannelMeasurement, logger::kMaxChannels>& results) {
    std::string text;
    for (std::uint32_t c : selection.channels) {
        text += "Channel " + std::to_string(c + 1) + " '" + channelName(header, c) + "'\n";
        const Probe probe = probeOf(header.channels[c]);
        for (Quantity q : measure::kAllQuantities) {
            const measure::Value value = measure::inChannelUnits(q, results[c], probe);
            char line[96];
            char shown[48];
            const std::string_view figure =
                value.measured() ? measure::formatValue(shown, sizeof shown, q, value.value, probe.unitText())
                                 : std::string_view("-");
            std::snprintf(line, sizeof line, "  %-14s %.*s%s%.*s%s\n", std::string(measure::jsonKey(q)).c_str(),
                          static_cast<int>(figure.size()), figure.data(), value.measured() ? "" : " (",
                          static_cast<int>(measure::reasonEnglish(value.reason).size()),
                          measure::reasonEnglish(value.reason).data(), value.measured() ? "" : ")");
            text += line;
        }
    }
    return text;
}

}  // namespace

int runMeasure(const MeasureRequest& request) {
    RecordingSource source(request.input);
    const ExportSelection selection =
        selectExport(source.info(), request.fromSeconds, request.toSeconds, request.channels);
    std::uint8_t channels = 0;
    for (std::uint32_t c : selection.channels) channels |= static_cast<std::uint8_t>(1u << c);

    measure::SpanMeasurement work;
    work.begin(selection.channelCount, channels, channels, channels);
    eachRun(source, selection, [&](const measure::BlockRun& run) { work.addLevels(run); });
    work.beginEdges();
    eachRun(source, selection, [&](const measure::BlockRun& run) { work.addEdges(run); });
    std::array<ChannelMeasurement, logger::kMaxChannels> results;
    work.finish(results);

    const RecordingHeader& header = source.info().header;
    const std::string text = request.json ? jsonOf(header, selection, results) : textOf(header, selection, results);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace kvx::cli
