/*
 * Sorts frame durations into two histograms and writes them to a text file at intervals. The calls
 * for a frame run tick, paintBegin, paintEnd; the last one books the durations and triggers the
 * periodic write. Without a path no duration is recorded and no file is written.
 */
#include "graph/FrameTimeProbe.h"

#include <cstdio>
#include <utility>

namespace kvx {

namespace {

std::uint64_t microseconds(FrameTimeProbe::Clock::duration d) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    // A negative duration would become a huge number when cast to unsigned.
    return us < 0 ? 0 : static_cast<std::uint64_t>(us);
}

void writeSeries(std::FILE* file, const char* name, const FrameTimeProbe::Series& s) {
    std::fprintf(file, "%s %llu %llu %llu", name, static_cast<unsigned long long>(s.count),
                 static_cast<unsigned long long>(s.sumUs), static_cast<unsigned long long>(s.maxUs));
    for (const std::uint64_t n : s.buckets) std::fprintf(file, " %llu", static_cast<unsigned long long>(n));
    std::fputc('\n', file);
}

}  // namespace

FrameTimeProbe::FrameTimeProbe(std::string path) : mPath(std::move(path)) {
    if (enabled()) mAside = mPath + ".new";
}

void FrameTimeProbe::Series::add(std::uint64_t us) {
    ++count;
    sumUs += us;
    if (us > maxUs) maxUs = us;
    // 250 us falls into bucket 2; from 39900 us on, everything lands in bucket 399.
    const std::uint64_t bucket = us / 100u;
    ++buckets[bucket < kBuckets ? bucket : kBuckets - 1];
}

void FrameTimeProbe::tick(Clock::time_point now) {
    if (!enabled() || mTickPending) return;
    mTickPending = true;
    mTick = now;
}

void FrameTimeProbe::paintBegin(Clock::time_point now) { mPaintBegin = now; }

void FrameTimeProbe::paintEnd(Clock::time_point now) {
    if (!enabled()) return;
    mPaintEvent.add(microseconds(now - mPaintBegin));
    // A paint without a waiting tick counts only as a paint event, so the two series can have
    // different counts.
    if (mTickPending) {
        mTickPending = false;
        mTickToPaintEnd.add(microseconds(now - mTick));
    }
    // The count was raised just above, so the first write comes at paint 20, not at 0.
    if (mPaintEvent.count % kFramesPerWrite == 0) write();
}

void FrameTimeProbe::write() const {
    if (!enabled()) return;
    std::FILE* file = std::fopen(mAside.c_str(), "w");
    if (file == nullptr) return;
    writeSeries(file, "tick-to-paint-end", mTickToPaintEnd);
    writeSeries(file, "paint-event", mPaintEvent);
    // Closing flushes the buffered text. If that fails, the rename is skipped and the previous
    // file stays in place.
    const bool written = std::fclose(file) == 0;
    if (written) std::rename(mAside.c_str(), mPath.c_str());
}

}  // namespace kvx
