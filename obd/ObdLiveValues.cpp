/*
 * Keeps the rows of the live table and the round of requests that fills them. start builds the
 * rows and the list of distinct PIDs; the caller then sends what nextRequest returns and passes
 * the incoming lines to answerLine. Answers are matched by the PID they carry, not by the last
 * request, so a late one still reaches its rows. stop only clears the active mark: the rows stay
 * readable.
 */
#include "obd/ObdLiveValues.h"

#include <algorithm>

#include "obd/ObdCatalogue.h"

namespace kvx {

namespace {
constexpr std::uint8_t kMode01Answer = 0x41;
constexpr char kHex[] = "0123456789ABCDEF";
}  // namespace

void ObdLiveValues::start(std::span<const ObdCatalogueItem* const> items) {
    mCount = 0;
    mPidCount = 0;
    mNext = 0;
    for (const ObdCatalogueItem* item : items) {
        if (item == nullptr || mCount == kMaxRows) continue;
        mRows[mCount++] = Row{item, {}, 0, 0, 0};
        const auto pids = std::span(mPids.data(), mPidCount);
        // Each row adds at most one PID, so the row limit also keeps this list within its array.
        if (std::find(pids.begin(), pids.end(), item->pid) == pids.end()) mPids[mPidCount++] = item->pid;
    }
    mActive = mCount > 0;
}

void ObdLiveValues::stop() { mActive = false; }

std::string_view ObdLiveValues::nextRequest() {
    // Also keeps the modulo below from dividing by zero.
    if (mPidCount == 0) return {};
    const std::uint8_t pid = mPids[mNext];
    mNext = (mNext + 1) % mPidCount;
    mRequest = {'0', '1', kHex[pid >> 4], kHex[pid & 0x0F], '\r', '\n'};
    return {mRequest.data(), 6};
}

bool ObdLiveValues::answerLine(std::string_view line) {
    if (mCount == 0) return false;
    readElmLine(line, mLine);
    if (mLine.kind != ElmLine::Kind::Message || mLine.size < 3 || mLine.bytes[0] != kMode01Answer) return false;
    const std::uint8_t pid = mLine.bytes[1];
    std::array<std::uint8_t, 4> data{};
    // Bytes the answer does not have stay zero and those past the fourth are ignored: 41 05 7B
    // gives 7B 00 00 00.
    for (std::size_t i = 0; i < data.size() && i + 2 < mLine.size; ++i) data[i] = mLine.bytes[i + 2];
    bool changed = false;
    for (Row& row : std::span(mRows.data(), mCount)) {
        // The search goes on after a match, since several rows can show different values of one
        // PID.
        if (row.item->pid != pid) continue;
        row.last = obdvalue::decode(pid, row.item->valueIndex, data);
        const double v = row.last.value;
        // The first answer sets both ends; starting from the initial 0 would hold the minimum of
        // 90 and 85 at 0 instead of 85.
        row.minimum = row.answers == 0 ? v : std::min(row.minimum, v);
        row.maximum = row.answers == 0 ? v : std::max(row.maximum, v);
        ++row.answers;
        changed = true;
    }
    return changed;
}

}  // namespace kvx
