/*
 * Measures the chosen channels over a time span, plus the trailer's math channel when it can be
 * computed, and prints text or JSON. runMeasure resolves the span, then feeds the same blocks
 * twice through eachRun: once for levels, once for edges, with beginEdges between the passes and
 * finish after them. Channel results stay in volts until jsonOf or textOf converts them with the
 * channel's probe, while math results are printed as they were finished.
 */
#include "tools/MeasureCommand.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "export/ExportColumns.h"
#include "export/ExportSelection.h"
#include "export/RecordingSource.h"
#include "measure/ChannelUnits.h"
#include "measure/MathSpanMeasurement.h"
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
    // The run handed to add points into the current chunk, so add must be done with it when it
    // returns and must not keep the pointer.
    BlockCursor cursor(source.file(), selection.firstBlock, selection.endBlock);
    for (auto chunk = cursor.next(); !chunk.empty(); chunk = cursor.next()) {
        for (std::size_t k = 0; k < chunk.size(); ++k) {
            // sampleRange wants the block's number in the file, not its place in the chunk: entry
            // 3 of a chunk that starts at block 64 is block 67. The range it returns limits the
            // run to the selected samples of that block.
            const auto [from, end] = selection.sampleRange(cursor.chunkFirstBlock() + k);
            add(measure::BlockRun{&chunk[k], nullptr, 0, ~std::uint32_t{0}, 1, from, end, selection.channelCount});
        }
    }
}

std::string channelName(const RecordingHeader& header, std::uint32_t channel) {
    const std::string name = cp1250ToUtf8(header.channels[channel].shortNameText());
    // A channel without a short name is called by its number counted from 1, so index 0 becomes
    // "CH1".
    return name.empty() ? "CH" + std::to_string(channel + 1) : name;
}

// The math channel when the file's trailer defines one whose sources it holds.
struct MathResult {
    std::string name;
    std::string unit;
    ChannelMeasurement values;
};

// A channel's quantities in its probe's unit.
ChannelMeasurement inUnits(const ChannelMeasurement& volts, const Probe& probe) {
    ChannelMeasurement out;
    // Each quantity is converted from the whole set of volts, not from its own value alone.
    // Writing to a separate result keeps that input unchanged until the last quantity is done.
    for (Quantity q : measure::kAllQuantities) out[q] = measure::inChannelUnits(q, volts, probe);
    return out;
}

void addJsonQuantities(nlohmann::ordered_json& out, const ChannelMeasurement& values) {
    for (Quantity q : measure::kAllQuantities) {
        const measure::Value value = values[q];
        auto& field = out[std::string(measure::jsonKey(q))];
        // A quantity without a value keeps its key and becomes null, so the set of keys is the
        // same for each channel. Edges are a count held as a floating-point value, and the cast
        // makes 12.0 print as 12.
        if (!value.measured()) field = nullptr;
        else if (q == Quantity::edges) field = static_cast<std::uint64_t>(value.value);
        else field = value.value;
    }
}

std::string jsonOf(const RecordingHeader& header, const ExportSelection& selection,
                   const std::array<ChannelMeasurement, logger::kMaxChannels>& results,
                   const std::optional<MathResult>& math) {
    nlohmann::ordered_json out;
    auto& channels = out["channels"] = nlohmann::ordered_json::array();
    // results is indexed by the channel's number in the file, not by its place in the selection:
    // choosing channels 1 and 3 reads results[0] and results[2].
    for (std::uint32_t c : selection.channels) {
        nlohmann::ordered_json channel;
        channel["channel"] = c + 1;
        channel["name"] = channelName(header, c);
        const Probe probe = probeOf(header.channels[c]);
        channel["unit"] = std::string(probe.unitText());
        addJsonQuantities(channel, inUnits(results[c], probe));
        channels.push_back(std::move(channel));
    }
    // Without a math channel the "math" key is absent, not null.
    if (math) {
        nlohmann::ordered_json& channel = out["math"];
        channel["name"] = math->name;
        channel["unit"] = math->unit;
        addJsonQuantities(channel, math->values);
    }
    return out.dump(2) + "\n";
}

void addTextQuantities(std::string& text, const ChannelMeasurement& values, std::string_view unit) {
    for (Quantity q : measure::kAllQuantities) {
        const measure::Value value = values[q];
        char line[96];
        char shown[48];
        // figure may refer to shown, so that buffer has to live until the line is printed. A
        // quantity without a value shows "-" followed by the reason in parentheses.
        const std::string_view figure =
            value.measured() ? measure::formatValue(shown, sizeof shown, q, value.value, unit) : std::string_view("-");
        // string_views need not end in a null character, so their lengths are passed as "%.*s"
        // precisions. The key goes through a temporary string for the same reason, because "%-14s"
        // reads up to a terminator.
        std::snprintf(line, sizeof line, "  %-14s %.*s%s%.*s%s\n", std::string(measure::jsonKey(q)).c_str(),
                      static_cast<int>(figure.size()), figure.data(), value.measured() ? "" : " (",
                      static_cast<int>(measure::reasonEnglish(value.reason).size()),
                      measure::reasonEnglish(value.reason).data(), value.measured() ? "" : ")");
        text += line;
    }
}

std::string textOf(const RecordingHeader& header, const ExportSelection& selection,
                   const std::array<ChannelMeasurement, logger::kMaxChannels>& results,
                   const std::optional<MathResult>& math) {
    std::string text;
    for (std::uint32_t c : selection.channels) {
        text += "Channel " + std::to_string(c + 1) + " '" + channelName(header, c) + "'\n";
        const Probe probe = probeOf(header.channels[c]);
        addTextQuantities(text, inUnits(results[c], probe), probe.unitText());
    }
    if (math) {
        text += "Math '" + math->name + "' [" + math->unit + "]\n";
        addTextQuantities(text, math->values, math->unit);
    }
    return text;
}

// The math channel the file's trailer defines, when the file holds its sources.
const MathChannel* measuredMath(const RecordingSource& source, const ExportSelection& selection, bool wanted) {
    const std::optional<MathChannel>& math = source.metadata().math;
    // Null means no math channel: not wanted, not defined, or not computable from this file's
    // channels. Otherwise the pointer leads into the source's metadata, so the source must outlive
    // it.
    return wanted && math && mathExportable(selection.channelCount, *math) ? &*math : nullptr;
}

MathResult mathResult(const MathChannel& math, const RecordingHeader& header,
                      const measure::MathSpanMeasurement& work) {
    MathResult result;
    // An unnamed math channel is reported as "Math", much as channelName falls back to the
    // channel's number.
    result.name = math.nameText().empty() ? "Math" : std::string(math.nameText());
    std::array<char, kProbeUnitBytes + 1> unit{};
    result.unit = std::string(mathChannelUnit(math, header.channels, unit));
    work.finish(result.values);
    return result;
}

}  // namespace

int runMeasure(const MeasureRequest& request) {
    RecordingSource source(request.input);
    const ExportSelection selection =
        selectExport(source.info(), request.fromSeconds, request.toSeconds, request.channels);
    // One bit per channel index: channels 1 and 3 are indices 0 and 2 and give 1 + 4 = 5. The mask
    // has eight bits, so it can hold indices 0 to 7 only.
    std::uint8_t channels = 0;
    for (std::uint32_t c : selection.channels) channels |= static_cast<std::uint8_t>(1u << c);

    // The math channel's rows are read in the same two passes as the channels' samples.
    const RecordingHeader& header = source.info().header;
    const MathChannel* math = measuredMath(source, selection, request.math);
    measure::SpanMeasurement work;
    measure::MathSpanMeasurement mathWork;
    work.begin(selection.channelCount, channels, channels, channels);
    if (math) mathWork.begin(mathExportFill(header, *math), selection.channelCount, true, true);
    // Both accumulators are fed from the same run, so adding the math channel costs no further
    // reading of the file.
    eachRun(source, selection, [&](const measure::BlockRun& run) {
        work.addLevels(run);
        if (math) mathWork.addLevels(run);
    });
    // The edge pass builds on the levels of the entire span, so it must not begin before the first
    // pass has seen the last block.
    work.beginEdges();
    if (math) mathWork.beginEdges();
    eachRun(source, selection, [&](const measure::BlockRun& run) {
        work.addEdges(run);
        if (math) mathWork.addEdges(run);
    });
    // Has room for the maximum number of channels, but the reports read only the entries of
    // selected ones.
    std::array<ChannelMeasurement, logger::kMaxChannels> results;
    work.finish(results);
    const std::optional<MathResult> mathResults =
        math ? std::optional<MathResult>(mathResult(*math, header, mathWork)) : std::nullopt;

    const std::string text = request.json ? jsonOf(header, selection, results, mathResults)
                                          : textOf(header, selection, results, mathResults);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace kvx::cli
