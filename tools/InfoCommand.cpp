/*
 * Reports what a recording holds, as text lines or as one JSON object. runInfo opens the file,
 * summarise gathers header, trailer and optional answer count into a RecordingSummary, and
 * summaryJson or summaryText turns that into a string without touching the file again. The small
 * helpers above them format colours, numbers and the math channel, so both forms agree on these.
 * Names held in the header are CP1250 and are converted to UTF-8 on the way out.
 */
#include "tools/InfoCommand.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "export/RecordingSource.h"
#include "export/SampleVolts.h"
#include "platform/Cp1250.h"
#include "recording/RecordingFormat.h"
#include "tools/TimeText.h"

namespace kvx::cli {

namespace {

// Red sits in the lowest byte, so the bytes come out in reverse of the hex number: 0x00FF8040
// gives "#4080ff". The buffer fits exactly: "#", six digits and the terminator.
std::string colourText(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

// The pattern must consume exactly one double. snprintf cuts a result longer than 63 characters
// instead of overrunning the buffer.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string probeName(const Probe& probe) { return std::string(probeKindName(probe.kind)); }

// The unit is copied into a string because the buffer given to mathChannelUnit ends with this
// call.
std::string mathUnitText(const MathChannel& math, const ChannelViews& channels) {
    std::array<char, kProbeUnitBytes + 1> buffer{};
    return std::string(mathChannelUnit(math, channels, buffer));
}

// The operation with its sources named: "CH1×CH2", "|CH3|".
std::string mathExpression(const MathChannel& math) {
    std::string text;
    // Sources are stored from 0 and shown from 1: with sourceA 0 and sourceB 1, "A×B" becomes
    // "CH1×CH2". Going byte by byte is fine for UTF-8, since the bytes of a multi-byte character
    // are all above 0x7F and cannot match a letter.
    for (const char c : mathOperationText(math.operation)) {
        if (c == 'A' || c == 'B') {
            text += "CH" + std::to_string((c == 'A' ? math.sourceA : math.sourceB) + 1);
        } else {
            text += c;
        }
    }
    return text;
}

nlohmann::ordered_json mathJson(const MathChannel& math, const ChannelViews& channels) {
    nlohmann::ordered_json out;
    out["enabled"] = math.enabled;
    out["operation"] = std::string(mathOperationText(math.operation));
    auto& sources = out["sources"] = nlohmann::ordered_json::array({math.sourceA + 1});
    // The second source is appended before the next key is set. ordered_json keeps its members in
    // a vector, so inserting a key may move them and leave the reference dangling. An operation on
    // one source gets a list of one number.
    if (usesSourceB(math.operation)) sources.push_back(math.sourceB + 1);
    out["name"] = std::string(math.nameText());
    out["unit"] = mathUnitText(math, channels);
    out["colour"] = colourText(math.colour);
    out["units_per_div"] = math.unitsPerDiv;
    out["zero_divisions"] = math.zeroDivisions;
    return out;
}

// "zero line 1.5 div above the centre", "... below ...", "zero line on the centre".
std::string zeroLineText(double divisions) {
    // Negative zero compares equal to 0.0 as well, so it also reads as the centre.
    if (divisions == 0.0) return "zero line on the centre";
    return format("zero line %g div ", std::abs(divisions)) + (divisions > 0.0 ? "above" : "below") + " the centre";
}

// What the trailer does not give is left out, not written as null or as an empty string, so a
// consumer has to test for the key. With nothing given, the result is still an object, {}, because
// it is created as one.
nlohmann::ordered_json metadataJson(const RecordingMetadata& metadata, const RecordingHeader& header) {
    const std::uint32_t channelCount = header.channelCount;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (metadata.started) out["started"] = isoLocalTime(*metadata.started);
    if (!metadata.programVersion.empty()) out["program_version"] = metadata.programVersion;
    if (metadata.probes) {
        auto& probes = out["probes"] = nlohmann::ordered_json::array();
        // The header's channel count sets the length, so the trailer's probe list must have at
        // least that many entries.
        for (std::uint32_t k = 0; k < channelCount; ++k) {
            const Probe& probe = (*metadata.probes)[k];
            nlohmann::ordered_json entry;
            entry["channel"] = k + 1;
            entry["probe"] = probeName(probe);
            entry["gain"] = probe.gain;
            entry["offset"] = probe.offset;
            entry["unit"] = std::string(probe.unitText());
            probes.push_back(std::move(entry));
        }
    }
    if (metadata.screen) {
        // A braced list whose elements are all pairs starting with a string becomes a JSON object,
        // not an array of arrays.
        out["screen"] = {{"us_per_div", metadata.screen->usPerDivision}, {"position_us", metadata.screen->positionUs}};
    }
    if (!metadata.vin.empty()) out["vin"] = metadata.vin;
    if (!metadata.note.empty()) out["note"] = metadata.note;
    if (metadata.math) out["math"] = mathJson(*metadata.math, header.channels);
    return out;
}

// The text twin of metadataJson, with the same rule that absent fields give no line. The probes
// are not listed here, since summaryText shows a probe on its channel's line.
std::string metadataText(const RecordingMetadata& metadata, const RecordingHeader& header) {
    std::string text;
    if (metadata.started) text += "Started:     " + isoLocalTime(*metadata.started) + "\n";
    if (!metadata.programVersion.empty()) text += "Program:     " + metadata.programVersion + "\n";
    if (metadata.screen)
        text += "Screen:      " + std::to_string(metadata.screen->usPerDivision) + " us/div at " +
                clockText(metadata.screen->positionUs) + "\n";
    if (!metadata.vin.empty()) text += "VIN:         " + metadata.vin + "\n";
    if (!metadata.note.empty()) text += "Note:        " + metadata.note + "\n";
    if (const std::optional<MathChannel>& math = metadata.math) {
        const std::string unit = mathUnitText(*math, header.channels);
        // A math channel that is switched off is still described, with ", off" at the end. The
        // unit appears twice, in brackets and in the scale: 0.5 units per division in W reads "0.5
        // W/div".
        text += "Matematikai csatorna: " + std::string(math->nameText()) + " = " + mathExpression(*math) + " [" +
                unit + "], colour " + colourText(math->colour) + ", " + format("%g", math->unitsPerDiv) + " " + unit +
                "/div, " + zeroLineText(math->zeroDivisions) + (math->enabled ? "" : ", off") + "\n";
    }
    return text;
}

}  // namespace

RecordingSummary summarise(RecordingSource& source, bool countAnswers) {
    RecordingSummary summary;
    summary.path = source.path();
    summary.info = source.info();
    summary.trailer = source.trailer();
    summary.metadata = source.metadata();
    // obdAnswers stays unset here, which the reports tell apart from a count of 0: unset leaves
    // the entry out, 0 is printed.
    if (!countAnswers) return summary;
    std::uint64_t answers = 0;
    BlockCursor cursor(source.file(), 0, summary.info.blockCount);
    // An empty chunk ends the walk. A slot with pid 0 holds no answer, so slots with pids 12, 0
    // and 5 add 2.
    for (auto chunk = cursor.next(); !chunk.empty(); chunk = cursor.next())
        for (const SampleBlock& block : chunk)
            for (const ObdSlot& slot : block.obd) answers += slot.pid != 0 ? 1 : 0;
    summary.obdAnswers = answers;
    return summary;
}

// The keys appear in the order they are set here. Each array is filled through a reference into
// the object, so it must be complete before the next key is added to it.
std::string summaryJson(const RecordingSummary& summary) {
    const RecordingHeader& header = summary.info.header;
    nlohmann::ordered_json out;
    out["file"] = summary.path;
    out["file_bytes"] = summary.info.fileBytes;
    out["channel_count"] = header.channelCount;
    out["block_count"] = summary.info.blockCount;
    out["duration_us"] = summary.info.totalTime();
    out["duration"] = clockText(summary.info.totalTime());
    out["sample_period_us"] = samplePeriodMicros(header.channelCount);
    // Blocks times samples per block for one channel: 10 blocks of 100 samples give 1000, whatever
    // the number of channels.
    out["samples_per_channel"] = summary.info.blockCount * samplesPerChannel(header.channelCount);
    auto& channels = out["channels"] = nlohmann::ordered_json::array();
    for (std::uint32_t k = 0; k < header.channelCount; ++k) {
        const ChannelView& view = header.channels[k];
        nlohmann::ordered_json channel;
        channel["number"] = k + 1;
        // The conversion is required, not cosmetic: dump throws on a string that is not valid
        // UTF-8.
        channel["short_name"] = cp1250ToUtf8(view.shortNameText());
        channel["comment"] = cp1250ToUtf8(view.commentText());
        channel["colour"] = colourText(view.colour);
        channel["visible"] = view.isVisible();
        channel["x10"] = view.hasX10();
        channel["volts_per_div"] = view.voltsPerDiv;
        channel["offset_v"] = view.offset;
        channels.push_back(std::move(channel));
    }
    auto& panels = out["obd_panels"] = nlohmann::ordered_json::array();
    // Unused panels are listed too, with "active" false, so the number always matches the panel's
    // place in the header.
    for (std::size_t k = 0; k < header.obdPanels.size(); ++k) {
        const ObdPanelDefinition& definition = header.obdPanels[k];
        nlohmann::ordered_json panel;
        panel["number"] = k + 1;
        panel["active"] = definition.pid != 0;
        panel["pid"] = definition.pid;
        panel["value_index"] = definition.valueIndex;
        panel["short_name"] = cp1250ToUtf8(obdText(definition.shortName));
        panel["description"] = cp1250ToUtf8(obdText(definition.description));
        panel["unit"] = cp1250ToUtf8(obdText(definition.unit));
        panel["lower_end"] = definition.lowerEnd;
        panel["upper_end"] = definition.upperEnd;
        panels.push_back(std::move(panel));
    }
    if (summary.obdAnswers) out["obd_answers"] = *summary.obdAnswers;
    // The trailer's state decides the key: "metadata" when it was read, "metadata_damaged" when it
    // was damaged, and neither otherwise. The flag lets a consumer tell a damaged trailer from one
    // that is not there.
    if (summary.trailer == TrailerStatus::read) out["metadata"] = metadataJson(summary.metadata, header);
    if (summary.trailer == TrailerStatus::damaged) out["metadata_damaged"] = true;
    return out.dump(2) + "\n";
}

std::string summaryText(const RecordingSummary& summary) {
    const RecordingHeader& header = summary.info.header;
    std::string text;
    text += "File:        " + summary.path + "\n";
    text += "Channels:    " + std::to_string(header.channelCount) + "\n";
    text += "Blocks:      " + std::to_string(summary.info.blockCount) + "\n";
    text += "Duration:    " + clockText(summary.info.totalTime()) + " (" + std::to_string(summary.info.totalTime()) +
            " us)\n";
    text += "Sample step: " + std::to_string(samplePeriodMicros(header.channelCount)) + " us per channel\n";
    if (summary.obdAnswers) text += "OBD answers: " + std::to_string(*summary.obdAnswers) + "\n";
    if (summary.trailer == TrailerStatus::read) text += metadataText(summary.metadata, header);
    if (summary.trailer == TrailerStatus::damaged) text += "Metadata:    damaged, ignored\n";
    for (std::uint32_t k = 0; k < header.channelCount; ++k) {
        const ChannelView& view = header.channels[k];
        // The probe is derived from the channel's view in the header, not taken from the trailer's
        // list, so it is shown even when the trailer was not read.
        const Probe probe = probeOf(view);
        // Only a probe that shows something other than volts gets this part. "%+g" keeps the sign
        // of the offset: gain 100, offset 2.5 and unit A read "100 A/V +2.5 A".
        const std::string probeText =
            probe.showsVolts() ? "" : ", probe '" + probeName(probe) + "' " + format("%g", probe.gain) + " " +
                                          std::string(probe.unitText()) + "/V " + format("%+g", probe.offset) + " " +
                                          std::string(probe.unitText());
        text += "Channel " + std::to_string(k + 1) + ": '" + cp1250ToUtf8(view.shortNameText()) + "' comment '" +
                cp1250ToUtf8(view.commentText()) + "' colour " + colourText(view.colour) +
                (view.isVisible() ? " visible" : " hidden") + (view.hasX10() ? " x10" : "") + ", " +
                format("%g", view.voltsPerDiv) + " V/div, offset " + format("%g", view.offset) + " V" + probeText +
                "\n";
    }
    for (std::size_t k = 0; k < header.obdPanels.size(); ++k) {
        const ObdPanelDefinition& definition = header.obdPanels[k];
        text += "OBD panel " + std::to_string(k + 1) + ": ";
        // pid 0 marks an unused panel. Its line is finished here, because the remaining fields
        // describe a value it does not have.
        if (definition.pid == 0) {
            text += "empty\n";
            continue;
        }
        char pid[32];
        // The PID is hexadecimal here but a plain number in the JSON: 12 appears as "PID 0C" and
        // as 12.
        std::snprintf(pid, sizeof pid, "PID %02X value %u", definition.pid, definition.valueIndex);
        text += std::string(pid) + " '" + cp1250ToUtf8(obdText(definition.shortName)) + "' (" +
                cp1250ToUtf8(obdText(definition.description)) + ") " + format("%g", definition.lowerEnd) + " .. " +
                format("%g", definition.upperEnd) + " " + cp1250ToUtf8(obdText(definition.unit)) + "\n";
    }
    return text;
}

int runInfo(const std::string& path, bool json, bool countAnswers) {
    RecordingSource source(path);
    const RecordingSummary summary = summarise(source, countAnswers);
    // The report is built completely before anything is written, so an exception on the way leaves
    // stdout empty.
    const std::string text = json ? summaryJson(summary) : summaryText(summary);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace kvx::cli
