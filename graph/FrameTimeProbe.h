#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace kvx {

// An optional record of how long live frames take, for measuring the display
// from outside (tools/measure-live): from the display timer's tick that asked
// for a frame to the end of the paint event that showed it, and the paint
// event alone. Every so many frames the totals are written to a file, which a
// reader may take at any moment (written aside, then renamed over it). Off
// (and free) when made without a path.
//
// The file: one line per figure, `NAME COUNT SUM_US MAX_US B0 B1 ... BN`,
// counts of frames in 0.1 ms buckets (the last one holds everything longer),
// totals since the program started.
class FrameTimeProbe {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kBuckets = 400;  // 0.1 ms each, up to 40 ms; the last also takes longer ones
    static constexpr int kFramesPerWrite = 20;

    explicit FrameTimeProbe(std::string path = {});

    bool enabled() const { return !mPath.empty(); }
    // A tick asked for a frame; the oldest tick not yet shown is the one that counts.
    void tick(Clock::time_point now);
    void paintBegin(Clock::time_point now);
    // A paint event that showed a time graph frame ends.
    void paintEnd(Clock::time_point now);
    // Writes the totals now (also done every kFramesPerWrite frames).
    void write() const;

    struct Series {
        std::uint64_t count = 0;
        std::uint64_t sumUs = 0;
        std::uint64_t maxUs = 0;
        std::array<std::uint64_t, kBuckets> buckets{};
        void add(std::uint64_t us);
    };
    const Series& tickToPaintEnd() const { return mTickToPaintEnd; }
    const Series& paintEvent() const { return mPaintEvent; }

private:
    std::string mPath;
    std::string mAside;  // mPath + ".new"
    bool mTickPending = false;
    Clock::time_point mTick{};
    Clock::time_point mPaintBegin{};
    Series mTickToPaintEnd;
    Series mPaintEvent;
};

}  // namespace kvx
