#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/FillRequest.h"
#include "graph/ReferenceTrace.h"
#include "types/FillPoints.h"

namespace kvx {

// How the screen that references are laid under maps time and values, as the
// fill is asked for it: its time base and columns, the fill's scale, and the
// trigger point's place on it when the screen is triggered.
struct ReferenceScreen {
    std::uint32_t usPerDivision = 0;
    std::uint16_t columns = 0;
    FillScale scale;
    bool triggered = false;
    std::int32_t triggerTimeUs = 0;  // the trigger marker's time right of the plot's centre
    friend bool operator==(const ReferenceScreen&, const ReferenceScreen&) = default;
};

// The trigger point's time from the start of a screen of `usPerDivision`
// whose trigger marker lies `triggerTimeUs` right of the centre.
inline std::int64_t triggerFromScreenStart(std::uint32_t usPerDivision, std::int32_t triggerTimeUs) {
    return 5 * std::int64_t{usPerDivision} + triggerTimeUs;
}

// The references shown under the live traces (up to four at once), each with
// the points it is drawn from. A reference's points are made the way the
// display fill makes a channel's: per plot column the least and greatest value
// the column's time steps over, so a reference taken from a screen lies
// exactly under the live trace of the same signal. They are made again only
// when the screen changes; the point buffers are made once.
class ReferenceSet {
public:
    static constexpr std::size_t kSlots = 4;

    // False when all four slots are taken.
    bool show(ReferenceTrace trace, std::string file = {});
    void hide(std::size_t slot);
    void clear();
    // The slot that shows the library file `file`, if any.
    std::optional<std::size_t> slotOf(const std::string& file) const;

    std::size_t size() const { return mCount; }
    const ReferenceTrace& trace(std::size_t slot) const { return mSlots[slot].trace; }
    const std::string& file(std::size_t slot) const { return mSlots[slot].file; }
    // Changes with every reference shown or hidden.
    std::uint64_t generation() const { return mGeneration; }

    // The points of every slot for `screen` (made again only where it changed).
    void update(const ReferenceScreen& screen);
    const PixelPoint* points(std::size_t slot) const { return mSlots[slot].points->data(); }
    std::uint32_t pointCount(std::size_t slot) const { return mSlots[slot].pointCount; }

private:
    struct Slot {
        ReferenceTrace trace;
        std::string file;
        std::unique_ptr<std::array<PixelPoint, kFillPointsPerChannel>> points =
            std::make_unique<std::array<PixelPoint, kFillPointsPerChannel>>();
        std::uint32_t pointCount = 0;
        std::optional<ReferenceScreen> madeFor;  // the screen the points are for
    };

    std::array<Slot, kSlots> mSlots;
    std::size_t mCount = 0;
    std::uint64_t mGeneration = 0;
};

// A reference's points on `screen` into `out` (room for kFillPointsPerChannel); returns the count.
std::uint32_t referencePoints(const ReferenceTrace& trace, const ReferenceScreen& screen, PixelPoint* out);

}  // namespace kvx
