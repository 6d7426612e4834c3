/*
 * Asks for each distinct PID in turn, gathers the data bytes as they come and decodes them once
 * the round is complete. The answers arrive through answerLine while request waits, so this object
 * must be the run's line listener before readRound is called.
 */
#include "obd/ObdLiveReader.h"

#include <algorithm>

namespace kvx {

namespace {
constexpr std::uint8_t kModeOneAnswer = 0x41;
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

ObdLiveReader::ObdLiveReader(std::span<const Value> values) {
    mCount = std::min(values.size(), kMaxValues);
    for (std::size_t i = 0; i < mCount; ++i) {
        mValues[i] = values[i];
        const auto known = std::find(mPids.begin(), mPids.begin() + static_cast<std::ptrdiff_t>(mPidCount), values[i].pid);
        // A PID not found gives the index just past the known ones, which is where it is then
        // added: PIDs 0C, 05, 0C get slots 0, 1, 0.
        mPidSlot[i] = static_cast<std::size_t>(known - mPids.begin());
        if (mPidSlot[i] == mPidCount) mPids[mPidCount++] = values[i].pid;
    }
}

ObdHeadlessRun::Result ObdLiveReader::readRound(ObdHeadlessRun& run) {
    mAnswered.fill(false);
    for (std::size_t k = 0; k < mPidCount; ++k) {
        const std::array<char, 6> text{'0', '1', kHexDigits[mPids[k] >> 4], kHexDigits[mPids[k] & 0xF], '\r', '\n'};
        const ObdHeadlessRun::Result result = run.request({text.data(), text.size()});
        if (result != ObdHeadlessRun::Result::Answered) return result;
    }
    for (std::size_t i = 0; i < mCount; ++i) {
        // A prompt can come without a usable data line; such a value keeps its earlier decoding,
        // so answered(i) must be asked first.
        if (answered(i)) mDecoded[i] = obdvalue::decode(mValues[i].pid, mValues[i].valueIndex, mData[mPidSlot[i]]);
    }
    return ObdHeadlessRun::Result::Answered;
}

void ObdLiveReader::answerLine(std::string_view line) {
    readElmLine(line, mLine);
    if (mLine.kind != ElmLine::Kind::Message || mLine.size < 3 || mLine.bytes[0] != kModeOneAnswer) return;
    for (std::size_t k = 0; k < mPidCount; ++k) {
        // A PID already answered in this round is passed over, so a second control unit's answer
        // does not replace the first.
        if (mPids[k] != mLine.bytes[1] || mAnswered[k]) continue;
        mData[k] = {};
        // Skips the mode and PID bytes: 41 0C 1A F8 has size 4, so two bytes are copied and the
        // other two stay zero.
        const std::size_t n = std::min<std::size_t>(mLine.size - 2u, mData[k].size());
        std::copy_n(mLine.bytes.begin() + 2, n, mData[k].begin());
        mAnswered[k] = true;
    }
}

}  // namespace kvx
