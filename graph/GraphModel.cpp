/*
 * Stands between the sample store and the graph's view state. followData compares the store's
 * clear count and total time with what it saw last and moves the time track accordingly;
 * fillRequest gathers time base, scales, trigger, math channel and OBD rows into one request.
 * requestFill runs the two in that order, with a position its caller chose before the track moved.
 * Reference captures read the same view state, so they match the traces they are laid under.
 */
#include "graph/GraphModel.h"

#include <algorithm>
#include <cmath>

#include "acquisition/SampleStore.h"
#include "graph/CGraphLayout.h"
#include "graph/ReferenceCapture.h"
#include "graph/ViewCommands.h"

namespace kvx {

// Data already in the store count as seen, so the first followData leaves the time track alone
// until the total or the clear count changes.
GraphModel::GraphModel(SampleStore& store)
    : mStore(store), mSeenClears(store.clearCount()), mSeenTotal(store.totalAcquiredTime()) {}

DecoderRanges& GraphModel::decoderRanges() { return mStore.decoderRanges(); }

int GraphModel::channelCount() const { return mStore.channelCount(); }

std::uint64_t GraphModel::totalAcquiredTime() const { return mStore.totalAcquiredTime(); }

const FillPointArrays& GraphModel::points() const { return mStore.points(); }

void GraphModel::setLayout(const CGraphLayout* layout) {
    mLayout = layout;
    plotChanged();
}

void GraphModel::setMathChannel(const MathChannel& math) {
    mMath = math;
    // The new definition is placed on the present plot at once, so while there is a layout the
    // divisions decide the zero line.
    plotChanged();
    view::followMathChannel(mView, mMath);
}

void GraphModel::plotChanged() {
    // Without a layout (none yet, or the window gone) the last y stays; the
    // divisions are what is kept and the next layout places the line again.
    if (mLayout != nullptr) view::placeMathZeroLine(mMath, *mLayout);
}

bool GraphModel::setChannelCount(int n) {
    if (!mStore.setChannelCount(n)) return false;
    // A refused count returns earlier and leaves the selection as it was.
    mView.selectedChannel = 0;
    return true;
}

void GraphModel::setObdPositionDecoder(ObdPositionDecoder decoder) {
    for (OBDChannel& row : mObdChannels) row.setPositionDecoder(decoder);
}

void GraphModel::setObdValueReader(ObdValueReader reader) {
    for (OBDChannel& row : mObdChannels) row.setValueReader(reader);
}

void GraphModel::takeRecords(const ChannelViews& channels, std::span<const ObdPanelDefinition, kObdRows> obdPanels) {
    mView.channels = channels;
    (void)applyObdPanels(obdPanels, mObdChannels);
    mView.selectedChannel = 0;
}

void GraphModel::followData() {
    // Recording first: a recording's start empties the total before it sets the flag.
    const bool recording = mStore.isRecording();
    // Read before the total: a clear that falls between the two reads is noticed by the next call,
    // as the count has moved by then.
    const std::uint32_t clears = mStore.clearCount();
    const std::uint64_t total = mStore.totalAcquiredTime();
    CTimeTrack& track = mView.timeTrack;
    if (clears != mSeenClears) {
        mSeenClears = clears;
        // Makes the total count as new even when it equals the one seen before the clear: 5000 µs,
        // a clear and 5000 µs again must still set the extent that the reset dropped.
        mSeenTotal = 0;
        track.reset();
    }
    if (total == mSeenTotal) return;
    mSeenTotal = total;
    track.setDataExtent(total);
    if (total == 0) return;  // a recording's start: nothing to follow yet
    // Only a recording stretches the axis with its data; otherwise the axis length stays as it was
    // set.
    if (recording) track.setAxisLength(total);
    track.followEnd();
}

void GraphModel::showFromStart(std::uint64_t total) {
    // Marks the present state as seen, so the next followData does not jump to the end. This holds
    // while `total` equals the store's own total.
    mSeenClears = mStore.clearCount();
    mSeenTotal = total;
    CTimeTrack& track = mView.timeTrack;
    track.setAxisLength(total);
    track.setDataExtent(total);
    track.setPosition(0);
}

void GraphModel::showScreenStartingBeforeEnd(std::uint64_t before) {
    // Takes in pending changes first; otherwise a later followData would call followEnd and lose
    // the position set below.
    followData();
    const std::uint64_t total = mStore.totalAcquiredTime();
    const std::uint64_t start = total > before ? total - before : 0;
    // The track's position is the plot's centre, five of the ten divisions after the screen's
    // start. With a total of 1,000,000, `before` 300,000 and 20,000 µs per division, the start is
    // 700,000 and the position 800,000.
    mView.timeTrack.setPosition(start + 5 * std::uint64_t{mView.usPerDivision()});
}

FillScale GraphModel::currentScale() const {
    FillScale scale;
    const Rect plot = mLayout ? mLayout->plot() : Rect{};
    scale.plotLeft = plot.left;
    // Columns stay client columns; the rows are the image's, so a trace has
    // the screen's own vertical resolution on a high-density screen.
    const double ratio = mLayout ? mLayout->devicePixelRatio() : 1.0;
    const double plotRows = plot.height() * ratio;
    for (std::size_t i = 0; i < logger::kMaxChannels; ++i) {
        scale.zeroY[i] = static_cast<std::int32_t>(std::lround(mView.channels[i].zeroY * ratio));
        // Eight divisions fill the plot's height: 0.5 V per division on a plot 400 high at ratio 2
        // gives 4 V over 800 rows, 0.005 V per row.
        scale.voltsPerPixel[i] = mView.channels[i].voltsPerDiv * 8 / plotRows;
    }
    return scale;
}

FillRequest GraphModel::fillRequest(std::uint64_t position, std::uint16_t columns) {
    FillRequest request;
    request.position = position;
    request.columns = columns;
    request.usPerDivision = mView.usPerDivision();
    request.scale = currentScale();
    request.trigger = mView.trigger;
    request.triggerTimeUs = mView.triggerTimeUs;
    if (mMath.enabled) {
        const Rect plot = mLayout ? mLayout->plot() : Rect{};
        const double ratio = mLayout ? mLayout->devicePixelRatio() : 1.0;
        request.math = mathFillOf(mMath, mView.channels, ratio, plot.height() * ratio);
    }
    // The request points at the model's own rows, while the ranges below are copied as they stand
    // now.
    request.obdRows = mObdChannels.data();
    for (std::size_t k = 0; k < kObdRows; ++k) request.obdRanges[k] = mObdChannels[k].requestedRange();
    return request;
}

bool GraphModel::requestFill(std::uint64_t position, std::uint16_t columns) {
    followData();
    return mStore.requestFill(fillRequest(position, columns));
}

ReferenceScreen GraphModel::referenceScreen(std::uint16_t columns) const {
    ReferenceScreen screen;
    screen.usPerDivision = mView.usPerDivision();
    screen.columns = columns;
    screen.scale = currentScale();
    screen.triggered = mView.trigger.enabled;
    screen.triggerTimeUs = mView.triggerTimeUs;
    return screen;
}

std::optional<ReferenceTrace> GraphModel::screenReference(int channel, bool live) const {
    const auto start = live ? reference::liveScreenStart(mStore)
                            : reference::screenStartAt(mStore, mView.timeTrack.position(), mView.usPerDivision());
    if (!start) return std::nullopt;
    auto trace = reference::capture(mStore, channel, *start, 10 * std::uint64_t{mView.usPerDivision()});
    if (!trace) return std::nullopt;
    trace->triggered = live && mView.trigger.enabled;
    if (trace->triggered) {
        const std::int64_t at = triggerFromScreenStart(mView.usPerDivision(), mView.triggerTimeUs);
        // The field is unsigned, so a trigger before the screen's start is held at 0; -500 would
        // wrap to a huge time.
        trace->triggerUs = static_cast<std::uint32_t>(std::max<std::int64_t>(at, 0));
    }
    return trace;
}

}  // namespace kvx
