#pragma once

#include <cstdint>
#include <optional>

#include "acquisition/TriggerSearch.h"
#include "types/TriggerSettings.h"

namespace kvx::trigger {

// What one live screen shows.
enum class TriggerPicture : std::uint8_t {
    Edge,  // the screen around `point`: a new edge, or the last triggered one kept
    Free,  // "Automatikus" without an edge: the screen where the search's walk ended
    None,  // nothing triggered yet: an empty screen
};

struct TriggerDecision {
    TriggerPicture picture = TriggerPicture::None;
    RingPosition point;     // the edge shown (TriggerPicture::Edge)
    bool waiting = false;   // "Normál" or "Egyszeri" shows no new edge: "Várakozás triggerre"
    bool caught = false;    // this screen's edge ends a single shot: the acquisition stops
};

// The trigger modes over the edge search, one live fill after the other: the
// search finds the newest edge of each screen, this decides what is shown.
// - A new edge is taken unless it comes less than the hold-off after the last
//   one taken (the same edge found again is no new one).
// - Without a new edge "Automatikus" shows the last edge while it is held off
//   and the free-running screen when no edge is there at all; "Normál" keeps
//   the last edge's screen, or nothing before the first.
// - "Egyszeri" is "Normál" until its first edge, which it then keeps for good:
//   that screen is the picture STOP keeps.
// Positions are ring positions; the last edge counts as gone once the ring no
// longer holds its block. Plain values only: it runs on the fill thread.
class TriggerModeState {
public:
    // Forgets the last edge and re-arms a single shot (new data, another mode).
    void rearm();

    // One live fill over `ring`: `edge` is the search's edge, or nothing when
    // its walk found none or the ring did not hold the search's span.
    TriggerDecision next(const RingView& ring, TriggerMode mode, std::uint32_t holdOffUs,
                         std::optional<RingPosition> edge);

    bool singleShotCaught() const { return mFrozen; }

private:
    bool holds(const RingView& ring, RingPosition p) const;

    TriggerMode mMode = TriggerMode::Auto;
    std::optional<RingPosition> mLast;  // the last edge taken
    bool mFrozen = false;               // a single shot caught its edge
};

}  // namespace kvx::trigger
