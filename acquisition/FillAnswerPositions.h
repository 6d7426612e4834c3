#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "acquisition/BlockIndex.h"
#include "acquisition/OBDChannel.h"
#include "acquisition/ObdRowsByPid.h"
#include "types/ObdPanelDefinition.h"
#include "types/Rect.h"
#include "types/SampleBlock.h"

namespace kvx {

// The client y of the block index's logged answers in their rows, kept from
// fill to fill: a live display fills the same answers many times a second,
// and an answer's y changes only with its row's definition, inner rectangle
// or position decoder. Entry k holds the y of log position p with
// p mod kAnswerLogEntries == k, in the lowest row that takes the answer's
// PID. The fill thread's own; one fill at a time.
class FillAnswerPositions {
public:
    FillAnswerPositions();

    // Once per fill, before any positionOf: every y is forgotten when a row's
    // fill definition (its ends included), inner rectangle or position decoder differs from the last
    // fill's, and when the log's positions counted past 2^32 since then.
    void beginFill(const OBDChannel* rows, std::uint32_t logEnd);

    // The y of `answer`, logged at `position`, in `row` (the lowest row of its PID).
    std::int32_t positionOf(std::uint32_t position, const ObdSlot& answer, OBDChannel& row) {
        Entry& entry = (*mEntries)[position & kAnswerLogMask];
        if (entry.position == position && entry.generation == mGeneration) return entry.y;
        const std::int32_t y = row.positionOf(answer);
        // A y outside 16 bits (a damaged range) is decoded every time.
        if (y >= INT16_MIN && y <= INT16_MAX) entry = Entry{position, mGeneration, static_cast<std::int16_t>(y)};
        return y;
    }

private:
    struct Entry {
        std::uint32_t position = 0;
        std::uint16_t generation = 0;  // never the current generation at first
        std::int16_t y = 0;
    };
    static_assert(sizeof(Entry) == 8);
    struct RowKey {
        ObdPanelDefinition definition;
        Rect inner;
        ObdPositionDecoder decoder = nullptr;
    };

    void forgetAll();

    std::unique_ptr<std::array<Entry, kAnswerLogEntries>> mEntries;  // 1 MB, allocated once
    std::uint16_t mGeneration = 1;
    std::array<RowKey, ObdRowsByPid::kRows> mRows{};
    std::uint32_t mLogEnd = 0;
};

}  // namespace kvx
