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
    std::lock_guard guard(m_lock);
    m_state.trackRect = track;
    recomputeThumb();
    // The recorded part is a share of the track's width, so it follows the new width too.
    recomputeRecordedWidth();
}

void CTimeTrack::init(const Rect& track, std::uint32_t usPerDiv) {
    std::lock_guard guard(m_lock);
    m_state.trackRect = track;
    m_state.usPerDiv = usPerDiv;
    m_state.axisLength = kTrackResetAxisLengthUs;
    m_state.dataExtent = 0;
    recomputeThumb();
    recomputeRecordedWidth();
}

void CTimeTrack::reset() {
    std::lock_guard guard(m_lock);
    m_state.position = 0;
    m_state.halfScreen = 0;
    m_state.axisLength = kTrackResetAxisLengthUs;
    m_state.dataExtent = 0;
    recomputeThumb();
    recomputeRecordedWidth();
}

void CTimeTrack::setUsPerDiv(std::uint32_t usPerDiv) {
    std::lock_guard guard(m_lock);
    m_state.usPerDiv = usPerDiv;
    recomputeThumb();
}

void CTimeTrack::setAxisLength(std::uint64_t axisLength) {
    std::lock_guard guard(m_lock);
    m_state.axisLength = axisLength;
    recomputeThumb();
    recomputeRecordedWidth();
}

void CTimeTrack::setDataExtent(std::uint64_t dataExtent) {
    std::lock_guard guard(m_lock);
    m_state.dataExtent = dataExtent;
    recomputeRecordedWidth();
}

void CTimeTrack::setPosition(std::uint64_t position) {
    std::lock_guard guard(m_lock);
    m_state.position = position;
    recomputeThumb();
}

void CTimeTrack::followEnd() {
    std::lock_guard guard(m_lock);
    m_state.halfScreen = kDivisionsPerHalfScreen * m_state.usPerDiv;
    m_state.position = m_state.dataExtent > m_state.halfScreen ? m_state.dataExtent - m_state.halfScreen : 0;
    recomputeThumb();
}

void CTimeTrack::step(std::uint64_t amount, Direction direction) {
    std::lock_guard guard(m_lock);
    std::uint64_t& pos = m_state.position;
    if (direction == Direction::Back) {
        pos = amount > pos ? 0 : pos - amount;
        const std::uint64_t halfScreen = kDivisionsPerHalfScreen * m_state.usPerDiv;
        if (pos < halfScreen) pos = halfScreen;
    } else {
        // Saturating, so a huge amount cannot wrap around to the start.
        pos = amount > UINT64_MAX - pos ? UINT64_MAX : pos + amount;
        if (pos > m_state.dataExtent) pos = m_state.dataExtent;
    }
    recomputeThumb();
}

void CTimeTrack::clickAt(int x) {
    std::lock_guard guard(m_lock);
    const Rect& r = m_state.trackRect;
    const int h = m_state.thumbWidth / 2;
    if (x < r.left + h) {
        m_state.position = 0;
    } else if (x > r.right - h) {
        m_state.position = m_state.axisLength;
    } else {
        const int d = r.width() - m_state.thumbWidth;
        const std::uint64_t perPixel = d > 0 ? m_state.axisLength / static_cast<std::uint64_t>(d) : 0;
        m_state.position = perPixel == 0 ? 0 : static_cast<std::uint64_t>(x - r.left - h) * perPixel;
    }
    recomputeThumb();
}

std::uint64_t CTimeTrack::position() const {
    std::lock_guard guard(m_lock);
    return m_state.position;
}

std::uint64_t CTimeTrack::axisLength() const {
    std::lock_guard guard(m_lock);
    return m_state.axisLength;
}

std::uint64_t CTimeTrack::dataExtent() const {
    std::lock_guard guard(m_lock);
    return m_state.dataExtent;
}

CTimeTrack::Snapshot CTimeTrack::snapshot() const {
    std::lock_guard guard(m_lock);
    return m_state;
}

void CTimeTrack::recomputeThumb() {
    const Rect& r = m_state.trackRect;
    const int trackWidth = std::max(0, r.width());
    const double share = m_state.axisLength == 0
                             ? 1.0
                             : static_cast<double>(kDivisionsPerScreen * m_state.usPerDiv) /
                                   static_cast<double>(m_state.axisLength);
    // The share is at most a few hundred thousand (10 s/div over a one-block axis) times the width,
    // well inside an int for any track a screen can hold.
    const double scaled = std::trunc(share * trackWidth + 0.5);
    m_state.thumbWidth = std::max(kMinThumbWidth, scaled > 1e9 ? 1000000000 : static_cast<int>(scaled));
    if (m_state.thumbWidth < trackWidth) {
        const int free = trackWidth - m_state.thumbWidth;
        const std::uint64_t perPixel = m_state.axisLength / static_cast<std::uint64_t>(free);
        std::uint64_t e = perPixel == 0 ? 0 : m_state.position / perPixel;
        // A position at or past the axis end would put the thumb (partly) beyond the track.
        e = std::min<std::uint64_t>(e, static_cast<std::uint64_t>(free));
        const int left = r.left + static_cast<int>(e);
        m_state.thumbRect = Rect{left, r.top + kThumbInset, left + m_state.thumbWidth, r.bottom - kThumbInset};
    } else {
        m_state.thumbRect = Rect{r.left, r.top + kThumbInset, r.right, r.bottom - kThumbInset};
    }
}

void CTimeTrack::recomputeRecordedWidth() {
    const int trackWidth = std::max(0, m_state.trackRect.width());
    if (m_state.axisLength == 0) {
        m_state.recordedWidth = m_state.dataExtent > 0 ? trackWidth : 0;
        return;
    }
    const double share = static_cast<double>(m_state.dataExtent) / static_cast<double>(m_state.axisLength);
    const double w = std::trunc(share * trackWidth + 0.5);
    // More data than axis (never while the ring or a recording sets both) fills the track, no more.
    m_state.recordedWidth = w >= trackWidth ? trackWidth : static_cast<int>(w);
}

}  // namespace kvx
