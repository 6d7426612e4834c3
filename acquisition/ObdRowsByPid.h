#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "acquisition/OBDChannel.h"
#include "types/SampleBlock.h"

namespace kvx {

// The fill's routing of answers to value rows: for each PID the rows that
// take it, found once per fill, so an answer goes straight to its row(s)
// instead of being compared with all eight. Gives exactly what offering every
// answer to every row with OBDChannel::addSample gives.
class ObdRowsByPid {
public:
    static constexpr std::size_t kRows = 8;

    // Rows `rows[0 .. 7]` as their PIDs are now; PID 0 takes nothing.
    void build(OBDChannel* rows) {
        mRows = rows;
        mMask.fill(0);
        for (std::size_t k = 0; k < kRows; ++k)
            if (rows[k].pid() != 0) mMask[rows[k].pid()] |= static_cast<std::uint8_t>(1u << k);
    }

    // The rows (bit k = row k) that take answers of `pid`.
    std::uint8_t rowsOf(std::uint8_t pid) const { return mMask[pid]; }

    void offer(const ObdSlot& answer, std::int32_t column) const {
        offerTo(answer, column, [](const OBDChannel&) { return true; });
    }

    // offer() to those of the answer's rows for which `takes(row)` holds.
    template <typename Takes>
    void offerTo(const ObdSlot& answer, std::int32_t column, Takes takes) const {
        for (unsigned mask = mMask[answer.pid]; mask != 0; mask &= mask - 1) {
            OBDChannel& row = mRows[__builtin_ctz(mask)];
            if (takes(row)) row.addOwnSample(answer, column);
        }
    }

private:
    OBDChannel* mRows = nullptr;
    std::array<std::uint8_t, 256> mMask{};
};

}  // namespace kvx
