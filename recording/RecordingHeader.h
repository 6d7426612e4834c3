#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "recording/RecordingFormat.h"
#include "types/ChannelView.h"
#include "types/ObdPanelDefinition.h"

namespace kvx {

class RecordingFile;

// The state a recording file's header carries: the channel count, the eight
// channel display records and the defining part of the eight OBD value rows.
struct RecordingHeader {
    std::uint32_t channelCount = 1;
    ChannelViews channels{};
    std::array<ObdPanelDefinition, kRecordingObdPanels> obdPanels{};

    // Rows with a PID are the active ones.
    std::size_t activeObdPanels() const;

    // The header of the current channel count, channel records and OBD row definitions.
    static RecordingHeader of(std::uint32_t channelCount, const ChannelViews& channels,
                              std::span<const ObdPanelDefinition, kRecordingObdPanels> obdPanels);

    friend bool operator==(const RecordingHeader&, const RecordingHeader&) = default;
};

// The 1612-byte image, field by field. Decoding keeps whatever channel count
// it finds (the reader checks it) and makes the records safe as their own
// readers do.
void encodeRecordingHeader(const RecordingHeader& header, std::span<std::uint8_t, kRecordingHeaderBytes> out);
void decodeRecordingHeader(std::span<const std::uint8_t, kRecordingHeaderBytes> in, RecordingHeader& header);

// Outcome of a write: 0 or the errno that stopped it, and its cause code.
struct WriteStatus {
    int error = 0;
    bool ok() const { return error == 0; }
    int cause() const { return writeCauseOf(error); }
};

// Writes the 1612 header bytes to a file positioned at 0 (recording start, Save).
[[nodiscard]] WriteStatus WriteFileHeader(RecordingFile& file, const RecordingHeader& header);

}  // namespace kvx
