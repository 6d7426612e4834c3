#include "graph/CTimeTrack.h"

#include <algorithm>
#include <cmath>

namespace kvx {

namespace {
constexpr std::uint64_t kDivisionsPerHalfScreen = 5;
constexpr std::uint64_t kDivisionsPerScreen = 10;
constexpr int kMinThumbWidth = 2;
constexpr int kThumbInset = 2;  // the thumb leaves 2 pixels above and below
}  // namespace

void CTimeTrack::create(const Rect& track) {
    std::lock_guard guard(mLock);
    mState.trackRect = track;
    recomputeThumb();
    // The recorded part is a share of the track's width, so it follows the new width too.
    recomputeRecordedWidth();
}

void CTimeTrack::init(const Rect& track, std::uint32_t usPerDiv) {
    std::lock_guard guard(mLock);
    mState.trackRect = track;
    mState.usPerDiv = usPerDiv;
    mState.axisLength = kTrackResetAxisLengthUs;
    mState.dataExtent = 0;
    recomputeThumb();
    recomputeRecordedWidth();
}

void CTimeTrack::reset() {
    std::lock_guard guard(mLock);
    mState.position = 0;
    mState.halfScreen = 0;
    mState.axisLength = kTrackResetAxisLengthUs;
    mState.dataExtent = 0;
    recomputeThumb();
    recomputeRecordedWidth();
}

void CTimeTrack::setUsPerDiv(std::uint32_t usPerDiv) {
    std::lock_guard guard(mLock);
    mState.usPerDiv = usPerDiv;
    recomputeThumb();
}

void CTimeTrack::setAxisLength(std::uint64_t axisLength) {
    std::lock_guard guard(mLock);
    mState.axisLength = axisLength;
    recomputeThumb();
    recomputeRecordedWidth();
}

void CTimeTrack::setDataExtent(std::uint64_t dataExtent) {
    std::lock_guard guard(mLock);
    mState.dataExtent = dataExtent;
    recomputeRecordedWidth();
}

void CTimeTrack::setPosition(std::uint64_t position) {
    std::lock_guard guard(mLock);
    mState.position = position;
    recomputeThumb();
}

void CTimeTrack::followEnd() {
    std::lock_guard guard(mLock);
    mState.halfScreen = kDivisionsPerHalfScreen * mState.usPerDiv;
    mState.position = mState.dataExtent > mState.halfScreen ? mState.dataExtent - mState.halfScreen : 0;
    recomputeThumb();
}

void CTimeTrack::step(std::uint64_t amount, Direction direction) {
    std::lock_guard guard(mLock);
    std::uint64_t& pos = mState.position;
    if (direction == Direction::Back) {
        pos = amount > pos ? 0 : pos - amount;
        const std::uint64_t halfScreen = kDivisionsPerHalfScreen * mState.usPerDiv;
        if (pos < halfScreen) pos = halfScreen;
    } else {
        // Saturating, so a huge amount cannot wrap around to the start.
        pos = amount > UINT64_MAX - pos ? UINT64_MAX : pos + amount;
        if (pos > mState.dataExtent) pos = mState.dataExtent;
    }
    recomputeThumb();
}

void CTimeTrack::clickAt(int x) {
    std::lock_guard guard(mLock);
    const Rect& r = mState.trackRect;
    const int h = mState.thumbWidth / 2;
    if (x < r.left + h) {
        mState.position = 0;
    } else if (x > r.right - h) {
        mState.position = mState.axisLength;
    } else {
        const int d = r.width() - mState.thumbWidth;
        const std::uint64_t perPixel = d > 0 ? mState.axisLength / static_cast<std::uint64_t>(d) : 0;
        mState.position = perPixel == 0 ? 0 : static_cast<std::uint64_t>(x - r.left - h) * perPixel;
    }
    recomputeThumb();
}

std::uint64_t CTimeTrack::position() const {
    std::lock_guard guard(mLock);
    return mState.position;
}

std::uint64_t CTimeTrack::axisLength() const {
    std::lock_guard guard(mLock);
    return mState.axisLength;
}

std::uint64_t CTimeTrack::dataExtent() const {
    std::lock_guard guard(mLock);
    return mState.dataExtent;
}

CTimeTrack::Snapshot CTimeTrack::snapshot() const {
    std::lock_guard guard(mLock);
    return mState;
}

void CTimeTrack::recomputeThumb() {
    const Rect& r = mState.trackRect;
    const int trackWidth = std::max(0, r.width());
    const double share = mState.axisLength == 0
                             ? 1.0
                             : static_cast<double>(kDivisionsPerScreen * mState.usPerDiv) /
                                   static_cast<double>(mState.axisLength);
    // The share is at most a few hundred thousand (10 s/div over a one-block axis) times the width,
    // well inside an int for any track a screen can hold.
    const double scaled = std::trunc(share * trackWidth + 0.5);
    mState.thumbWidth = std::max(kMinThumbWidth, scaled > 1e9 ? 1000000000 : static_cast<int>(scaled));
    if (mState.thumbWidth < trackWidth) {
        const int free = trackWidth - mState.thumbWidth;
        const std::uint64_t perPixel = mState.axisLength / static_cast<std::uint64_t>(free);
        std::uint64_t e = perPixel == 0 ? 0 : mState.position / perPixel;
        // A position at or past the axis end would put the thumb (partly) beyond the track.
        e = std::min<std::uint64_t>(e, static_cast<std::uint64_t>(free));
        const int left = r.left + static_cast<int>(e);
        mState.thumbRect = Rect{left, r.top + kThumbInset, left + mState.thumbWidth, r.bottom - kThumbInset};
    } else {
        mState.thumbRect = Rect{r.left, r.top + kThumbInset, r.right, r.bottom - kThumbInset};
    }
}

void CTimeTrack::recomputeRecordedWidth() {
    const int trackWidth = std::max(0, mState.trackRect.width());
    if (mState.axisLength == 0) {
        mState.recordedWidth = mState.dataExtent > 0 ? trackWidth : 0;
        return;
    }
    const double share = static_cast<double>(mState.dataExtent) / static_cast<double>(mState.axisLength);
    const double w = std::trunc(share * trackWidth + 0.5);
    // More data than axis (never while the ring or a recording sets both) fills the track, no more.
    mState.recordedWidth = w >= trackWidth ? trackWidth : static_cast<int>(w);
}

}  // namespace kvx
