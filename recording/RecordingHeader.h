#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "graph/ChannelView.h"
#include "obd/ObdPanelDefinition.h"
#include "recording/RecordingFormat.h"

namespace kvx {

class OBDChannel;
class RecordingFile;

// The state a recording file's header carries: the channel count, the eight
// channel display records and the defining part of the eight OBD value rows.
struct RecordingHeader {
    std::uint32_t channelCount = 1;
    ChannelViews channels{};
    std::array<ObdPanelDefinition, kRecordingObdPanels> obdPanels{};

    // Rows with a PID are the active ones.
    std::size_t activeObdPanels() const;

    // The header of the store's current state.
    static RecordingHeader of(std::uint32_t channelCount, const ChannelViews& channels,
                              std::span<const OBDChannel, kRecordingObdPanels> obdRows);
    // Gives each OBD row its definition, active when it has a PID, inactive
    // otherwise (also when it was active before). Returns the active count.
    std::size_t applyObdPanels(std::span<OBDChannel, kRecordingObdPanels> obdRows) const;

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
