/*
 * Measures each fill for the rows of the current setup and publishes the outcome as one whole.
 * followFill() copies the setup under the mutex, works without it on objects that belong to the
 * fill thread, and takes it again only to store the results. A setup changed meanwhile therefore
 * counts from the next fill on.
 */
#include "measure/LiveMeasurements.h"

#include "types/MathChannel.h"

namespace kvx::measure {

void LiveMeasurements::setSetup(const MeasurementSetup& setup) {
    const std::lock_guard lock(mMutex);
    mSetup = setup;
}

MeasurementSetup LiveMeasurements::setup() const {
    const std::lock_guard lock(mMutex);
    return mSetup;
}

MeasurementResults LiveMeasurements::results() const {
    const std::lock_guard lock(mMutex);
    return mResults;
}

void LiveMeasurements::followFill(const FillParams& params) {
    MeasurementSetup setup;
    std::uint64_t fills = 0;
    {
        const std::lock_guard lock(mMutex);
        setup = mSetup;
        fills = mResults.fills;
    }
    // Bit c: channel c; bit kMathChannelIndex: the math channel.
    std::uint32_t channels = 0;
    std::uint32_t edgeChannels = 0;
    std::uint32_t slopeChannels = 0;
    for (const MeasurementRow& row : setup.rows) {
        // Skipping channels beyond the math channel also bounds the shifts below. Shown rows for
        // the frequency of channel 0 and the rise time of channel 2 give channels = 5 and
        // slopeChannels = 4.
        if (!row.shown || row.channel > kMathChannelIndex) continue;
        channels |= 1u << row.channel;
        if (needsEdges(row.quantity)) edgeChannels |= 1u << row.channel;
        if (row.quantity == Quantity::riseTime || row.quantity == Quantity::fallTime)
            slopeChannels |= 1u << row.channel;
    }
    constexpr std::uint32_t kMath = 1u << kMathChannelIndex;
    constexpr std::uint32_t kInputs = kMath - 1;
    MeasurementResults results;
    results.channelCount = params.channelCount;
    results.fills = fills + 1;
    // With no row to measure the run stays empty, yet the results are still published, so old
    // values disappear and the fill count goes on.
    const BlockRun run = channels != 0 ? screenRun(params, setup.span) : BlockRun{};
    if ((channels & kInputs) != 0) {
        mWork.begin(params.channelCount, static_cast<std::uint8_t>(channels), static_cast<std::uint8_t>(edgeChannels),
                    static_cast<std::uint8_t>(slopeChannels), mBudget);
        mWork.addLevels(run);
        // The edge pass reads the same run again, after the levels are complete.
        if (mWork.needsEdges()) {
            mWork.beginEdges();
            mWork.addEdges(run);
        }
        mWork.finish(results.channels);
    }
    if ((channels & kMath) != 0) {
        if (params.math.enabled) {
            mMathWork.measure(run, params.math, (edgeChannels & kMath) != 0, (slopeChannels & kMath) != 0, mMathBudget,
                              results.math);
        } else {
            for (Value& value : results.math.values) value = Value{0.0, Reason::mathOff};
        }
    }
    for (std::size_t k = 0; k < kMeasurementRows; ++k) {
        const MeasurementRow& row = setup.rows[k];
        if (!row.shown) continue;
        // Hidden rows and rows with a channel out of range keep their default value.
        if (row.channel < logger::kMaxChannels) results.values[k] = results.channels[row.channel][row.quantity];
        else if (row.channel == kMathChannelIndex) results.values[k] = results.math[row.quantity];
    }
    const std::lock_guard lock(mMutex);
    mResults = results;
}

}  // namespace kvx::measure
