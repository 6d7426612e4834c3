#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/ElmLine.h"
#include "obd/ObdHeadlessRun.h"
#include "obd/ObdValueDecoder.h"

namespace kvx {

// Live Mode 01 values read by request, one round at a time, for a run without
// a window (where no data stream carries them): each PID of the round is asked
// once ("01PP"), and the first answer of that PID in the round (the engine's,
// which answers first) is decoded for every value of it that was asked for.
// No allocation per round or per answer.
class ObdLiveReader final : public ObdHeadlessRun::LineListener {
public:
    static constexpr std::size_t kMaxValues = 16;

    struct Value {
        std::uint8_t pid = 0;
        std::uint8_t valueIndex = 0;
    };

    // At most kMaxValues values; more are ignored.
    explicit ObdLiveReader(std::span<const Value> values);

    // One round through `run`: every distinct PID asked and waited for in turn.
    // Stops at the first request that is not answered.
    ObdHeadlessRun::Result readRound(ObdHeadlessRun& run);

    std::size_t size() const { return mCount; }
    // Whether value i was answered in the last round, and what it decoded to.
    bool answered(std::size_t i) const { return mAnswered[mPidSlot[i]]; }
    const ObdDecodedValue& decoded(std::size_t i) const { return mDecoded[i]; }

    void answerLine(std::string_view line) override;

private:
    std::array<Value, kMaxValues> mValues{};
    std::size_t mCount = 0;
    // The distinct PIDs in the order first asked, and each value's index into them.
    std::array<std::uint8_t, kMaxValues> mPids{};
    std::size_t mPidCount = 0;
    std::array<std::size_t, kMaxValues> mPidSlot{};
    std::array<bool, kMaxValues> mAnswered{};
    std::array<std::array<std::uint8_t, 4>, kMaxValues> mData{};
    std::array<ObdDecodedValue, kMaxValues> mDecoded{};
    ElmLine mLine;
};

}  // namespace kvx
