/*
 * Drops all kept y values at once by moving to a new generation, so that older entries no longer
 * match in positionOf.
 */
#include "acquisition/FillAnswerPositions.h"

namespace kvx {

FillAnswerPositions::FillAnswerPositions() : mEntries(std::make_unique<std::array<Entry, kAnswerLogEntries>>()) {}

void FillAnswerPositions::forgetAll() {
    ++mGeneration;
    if (mGeneration != 0) return;
    // After 65535 changes the generations come round: the old entries go for good.
    mEntries->fill(Entry{});
    // Skips 0, which blank entries carry, so that none of them can match.
    mGeneration = 1;
}

void FillAnswerPositions::beginFill(const OBDChannel* rows, std::uint32_t logEnd) {
    bool same = logEnd >= mLogEnd;
    mLogEnd = logEnd;
    for (std::size_t k = 0; k < mRows.size(); ++k) {
        RowKey& key = mRows[k];
        const OBDChannel& row = rows[k];
        if (key.definition == row.fillDefinition() && key.inner == row.inner() && key.decoder == row.positionDecoder())
            continue;
        // The loop goes on: a later row's stale key would make the next fill forget everything
        // again.
        same = false;
        key = RowKey{row.fillDefinition(), row.inner(), row.positionDecoder()};
    }
    if (!same) forgetAll();
}

}  // namespace kvx
