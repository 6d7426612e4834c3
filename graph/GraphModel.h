#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "acquisition/OBDChannel.h"
#include "graph/GraphSource.h"
#include "graph/GraphViewState.h"
#include "graph/MathChannelFill.h"

namespace kvx {

class CGraphLayout;
class SampleStore;

// The graph's side of the sample store: the view state, the eight OBD value
// rows and the layout the fills are drawn for. It describes each fill to the
// store as a FillRequest and pulls what the data did to the time track; the
// store knows nothing of it. User-interface thread only.
class GraphModel final : public GraphSource {
public:
    explicit GraphModel(SampleStore& store);
    GraphModel(const GraphModel&) = delete;
    GraphModel& operator=(const GraphModel&) = delete;

    SampleStore& store() { return mStore; }

    GraphViewState& view() override { return mView; }
    const GraphViewState& view() const { return mView; }
    DecoderRanges& decoderRanges() override;
    int channelCount() const override;
    std::uint64_t totalAcquiredTime() const override;
    const FillPointArrays& points() const override;
    bool requestFill(std::uint64_t position, std::uint16_t columns) override;
    void setLayout(const CGraphLayout* layout) override;
    ReferenceScreen referenceScreen(std::uint16_t columns) const override;
    std::optional<ReferenceTrace> screenReference(int channel, bool live) const override;
    const CGraphLayout* layout() const { return mLayout; }
    // The store's channel count (1, 2, 4 or 8; others are refused); the first
    // channel becomes the selected one.
    bool setChannelCount(int n);

    std::array<OBDChannel, kObdRows>& obdChannels() { return mObdChannels; }
    const std::array<OBDChannel, kObdRows>& obdChannels() const { return mObdChannels; }
    OBDChannel& obdChannel(std::size_t k) { return mObdChannels[k]; }
    // Every OBD row decodes its answers with this (the Mode 01 catalogue).
    void setObdPositionDecoder(ObdPositionDecoder decoder);
    // ... and reads their values with this for the automatic range.
    void setObdValueReader(ObdValueReader reader);
    // A loaded file's records: the channel records, the OBD rows' definitions
    // (rows with a PID active, the others not) and the first channel selected.
    void takeRecords(const ChannelViews& channels, std::span<const ObdPanelDefinition, kObdRows> obdPanels);

    // The time track follows the data that arrived, or went, since it last
    // looked: a clear of the store resets it; a new total becomes its data
    // extent (and, while recording, its axis length) and the newest data come
    // into view. Nothing changes while the store's total and clear count stay.
    void followData() override;
    // The time track stands for `total` microseconds, all of them data, shown
    // from the start (a file opened, a recording finished or cut to the ring).
    void showFromStart(std::uint64_t total);
    // The time track at a screen that starts `before` microseconds before the
    // end of the data: after STOP, the picture the last live fill showed.
    void showScreenStartingBeforeEnd(std::uint64_t before);

    // What a fill at `position` over `columns` plot columns draws, from the
    // view state and the layout as they are now.
    FillRequest fillRequest(std::uint64_t position, std::uint16_t columns);

    // The math channel the fills compute (off until one is defined); switched
    // off while it is the readout channel, it gives the selection back to channel 1.
    // Its zero line's client y follows from its divisions on the layout's plot.
    const MathChannel& mathChannel() const override { return mMath; }
    void setMathChannel(const MathChannel& math) override;
    void plotChanged() override;

private:
    FillScale currentScale() const;

    SampleStore& mStore;
    GraphViewState mView;
    std::array<OBDChannel, kObdRows> mObdChannels;
    const CGraphLayout* mLayout = nullptr;
    MathChannel mMath;
    // What followData saw last.
    std::uint32_t mSeenClears = 0;
    std::uint64_t mSeenTotal = 0;
};

}  // namespace kvx
