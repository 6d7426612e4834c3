#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "recording/RecordingFormat.h"
#include "recording/RecordingMetadata.h"
#include "types/ChannelView.h"
#include "types/DisplayMode.h"
#include "types/MathChannel.h"
#include "types/ObdPanelDefinition.h"

namespace kvx {

struct RecordingHeader;

// What the file commands use of the window: the graph pane with the view
// records a file stores, the wait cursor and whether a logger is connected.
class FileCommandView {
public:
    virtual ~FileCommandView() = default;
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void requestRefill() = 0;
    virtual void requestRepaint() = 0;
    // The graph's OBD row count change after a load (the layout follows, then the pane redraws).
    virtual void obdRowCountChanged(std::size_t activeRows) = 0;
    virtual void setWaitCursor(bool shown) = 0;
    virtual bool loggerConnected() const = 0;

    // What a recording's header stores of the view: the eight channel records
    // and the OBD rows' definitions.
    virtual const ChannelViews& channelRecords() const = 0;
    virtual std::array<ObdPanelDefinition, kRecordingObdPanels> obdPanels() const = 0;
    // A loaded file's records: the channel records and the OBD rows'
    // definitions (rows with a PID active), the first channel selected.
    virtual void takeRecords(const RecordingHeader& header) = 0;
    // The time track stands for `total` microseconds, all of them data, shown
    // from the start.
    virtual void showFromStart(std::uint64_t total) = 0;
    // The time base and the screen's position, which a saved file keeps in its trailer.
    virtual std::optional<RecordingMetadata::Screen> screenAtSave() const { return std::nullopt; }
    // The vehicle's identification number when OBD has read it; empty otherwise.
    virtual std::string vehicleVin() const { return {}; }
    // The math channel a saved file keeps in its trailer: the graph's, when it is on.
    virtual std::optional<MathChannel> mathAtSave() const { return std::nullopt; }
    // A loaded file's math channel (its trailer had one): the graph takes it.
    virtual void takeMath(const MathChannel& /*math*/) {}
};

}  // namespace kvx
