#include "measure/LiveMeasurements.h"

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
    std::uint8_t channels = 0;
    std::uint8_t edgeChannels = 0;
    std::uint8_t slopeChannels = 0;
    for (const MeasurementRow& row : setup.rows) {
        if (!row.shown || row.channel >= logger::kMaxChannels) continue;
        channels |= static_cast<std::uint8_t>(1u << row.channel);
        if (needsEdges(row.quantity)) edgeChannels |= static_cast<std::uint8_t>(1u << row.channel);
        if (row.quantity == Quantity::riseTime || row.quantity == Quantity::fallTime)
            slopeChannels |= static_cast<std::uint8_t>(1u << row.channel);
    }
    MeasurementResults results;
    results.channelCount = params.channelCount;
    results.fills = fills + 1;
    if (channels != 0) {
        const BlockRun run = screenRun(params, setup.span);
        mWork.begin(params.channelCount, channels, edgeChannels, slopeChannels, mBudget);
        mWork.addLevels(run);
        if (mWork.needsEdges()) {
            mWork.beginEdges();
            mWork.addEdges(run);
        }
        mWork.finish(results.channels);
        for (std::size_t k = 0; k < kMeasurementRows; ++k) {
            const MeasurementRow& row = setup.rows[k];
            if (row.shown && row.channel < logger::kMaxChannels) results.values[k] = results.channels[row.channel][row.quantity];
        }
    }
    const std::lock_guard lock(mMutex);
    mResults = results;
}

}  // namespace kvx::measure
