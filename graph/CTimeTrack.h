#pragma once

#include <cstdint>
#include <mutex>

#include "device/LoggerContract.h"
#include "types/Rect.h"

namespace kvx {

// Blocks the sample ring has room for; the track stands for that much time after a reset.
inline constexpr std::uint64_t kTrackResetBlocks = 16384;
inline constexpr std::uint64_t kTrackResetAxisLengthUs = kTrackResetBlocks * logger::kPacketDurationUs;  // 117440512
static_assert(kTrackResetAxisLengthUs == 117440512);

// The scroll model of the graph: how much time the whole track stands for
// (axis length), how much of it holds data (data extent) and which time is
// shown at the plot's horizontal centre (position). It also keeps the thumb
// and the recorded part in pixels of the track rectangle. Drawing belongs to
// the window code, which reads snapshot().
//
// The graph model moves the end forward as the store's data grow
// (GraphModel::followData) and the user-interface thread steps, clicks and
// draws; every operation takes the track's own lock, so a reader on another
// thread sees one consistent state; no operation calls out while holding it.
// All times are microseconds.
class CTimeTrack {
public:
    enum class Direction { Back, Forward };

    // Everything the drawing and the readouts need, read at one moment.
    struct Snapshot {
        Rect trackRect;
        Rect thumbRect;
        int recordedWidth = 0;
        int thumbWidth = 2;
        std::uint64_t axisLength = kTrackResetAxisLengthUs;
        std::uint64_t dataExtent = 0;
        std::uint64_t position = 0;
        std::uint64_t halfScreen = 0;
        std::uint32_t usPerDiv = 0;
    };

    CTimeTrack() = default;
    CTimeTrack(const CTimeTrack&) = delete;
    CTimeTrack& operator=(const CTimeTrack&) = delete;

    // New track rectangle (size change, splitter drag); keeps the times.
    void create(const Rect& track);
    // create, then usPerDiv, axis length reset, data extent 0.
    void init(const Rect& track, std::uint32_t usPerDiv);
    // Position 0, half screen 0, axis length reset, data extent 0.
    void reset();

    void setUsPerDiv(std::uint32_t usPerDiv);
    void setAxisLength(std::uint64_t axisLength);
    void setDataExtent(std::uint64_t dataExtent);
    void setPosition(std::uint64_t position);

    // Keeps the newest data in view: position = data extent - 5 divisions (or 0).
    void followEnd();
    // Step buttons: back never below half a screen, forward never beyond the data.
    void step(std::uint64_t amount, Direction direction);
    // Track click or drag at client x: the thumb's centre goes under the mouse.
    void clickAt(int x);

    std::uint64_t position() const;
    std::uint64_t axisLength() const;
    std::uint64_t dataExtent() const;
    Snapshot snapshot() const;

private:
    void recomputeThumb();          // lock held
    void recomputeRecordedWidth();  // lock held

    mutable std::mutex mLock;  // guards mState
    Snapshot mState;
};

}  // namespace kvx
