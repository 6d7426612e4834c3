#include "graph/ReferenceSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "acquisition/FillReduce.h"

namespace kvx {

bool ReferenceSet::show(ReferenceTrace trace, std::string file) {
    if (mCount == kSlots) return false;
    Slot& slot = mSlots[mCount++];
    slot.trace = std::move(trace);
    slot.file = std::move(file);
    slot.pointCount = 0;
    slot.madeFor.reset();
    ++mGeneration;
    return true;
}

void ReferenceSet::hide(std::size_t index) {
    if (index >= mCount) return;
    // The later slots move up, their buffers with them.
    std::rotate(mSlots.begin() + static_cast<std::ptrdiff_t>(index), mSlots.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                mSlots.begin() + static_cast<std::ptrdiff_t>(mCount));
    --mCount;
    ++mGeneration;
}

void ReferenceSet::clear() {
    mCount = 0;
    ++mGeneration;
}

std::optional<std::size_t> ReferenceSet::slotOf(const std::string& file) const {
    for (std::size_t k = 0; k < mCount; ++k)
        if (!file.empty() && mSlots[k].file == file) return k;
    return std::nullopt;
}

void ReferenceSet::update(const ReferenceScreen& screen) {
    for (std::size_t k = 0; k < mCount; ++k) {
        Slot& slot = mSlots[k];
        if (slot.madeFor == screen) continue;
        slot.pointCount = referencePoints(slot.trace, screen, slot.points->data());
        slot.madeFor = screen;
    }
}

// The display fill's walk over one channel of flat samples: column u shows the
// least and greatest sample the walk stepped onto since the previous column
// (or the sample it stands on, when it stepped onto none), at x = plotLeft + u + 1;
// a column where the walk stands where it stood shows no new points.
std::uint32_t referencePoints(const ReferenceTrace& trace, const ReferenceScreen& screen, PixelPoint* out) {
    const std::uint32_t columns = std::min<std::uint32_t>(screen.columns, kFillMaxColumns);
    if (columns / 10 == 0 || trace.samples.empty() || trace.samplePeriodUs == 0) return 0;
    const double step = static_cast<double>(screen.usPerDivision) / static_cast<double>(columns / 10);
    const double p = trace.samplePeriodUs;
    const std::size_t channel = trace.channel & 7u;
    const std::uint16_t* v = trace.samples.data();
    const std::size_t size = trace.samples.size();

    // Where the reference's first sample lies on the screen: at its start, or
    // so that the two trigger points meet.
    std::int64_t firstUs = 0;
    if (screen.triggered && trace.triggered)
        firstUs = triggerFromScreenStart(screen.usPerDivision, screen.triggerTimeUs) - std::int64_t{trace.triggerUs};
    std::uint32_t u = 0;
    std::size_t s = 0;
    if (firstUs > 0) {
        u = static_cast<std::uint32_t>(std::min<double>(columns, std::ceil(static_cast<double>(firstUs) / step)));
    } else if (firstUs < 0) {
        s = static_cast<std::size_t>(std::llround(static_cast<double>(-firstUs) / p));
        if (s >= size) return 0;
    }

    constexpr std::uint32_t kEmpty = 0x10000u;
    std::uint32_t low = kEmpty;
    std::uint32_t high = 0;
    double acc = 0.0;
    std::uint32_t count = 0;
    std::size_t last = size;  // no column shown yet
    for (; u < columns; ++u) {
        if (s != last) {
            last = s;
            const std::int32_t x = screen.scale.plotLeft + static_cast<std::int32_t>(u) + 1;
            if (low == kEmpty) low = high = v[s];
            // Screen y grows downwards: the least value is the larger y.
            out[count] = PixelPoint{x, yOf(screen.scale, channel, static_cast<std::uint16_t>(low))};
            out[count + 1] = PixelPoint{x, yOf(screen.scale, channel, static_cast<std::uint16_t>(high))};
            count += 2;
        }
        low = kEmpty;
        high = 0;
        acc += step;
        while (acc > p) {
            acc -= p;
            if (++s == size) return count;
            const std::uint32_t value = v[s];
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    return count;
}

}  // namespace kvx
