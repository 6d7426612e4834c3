#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "acquisition/FillFollower.h"
#include "measure/MathSpanMeasurement.h"
#include "measure/Quantity.h"
#include "measure/ScreenRun.h"
#include "measure/SpanMeasurement.h"

namespace kvx::measure {

inline constexpr std::size_t kMeasurementRows = 8;

// The most samples the live edge scan reads raw in one fill, shared among the
// channels whose edges are measured. Blocks and eighths of blocks that cross
// no threshold are skipped unread, so a slow signal never comes near it; over
// a long span with edges all along, the timing comes from the edges before the
// budget ended and the edge count is refused, so that a fill's measurements
// stay under a millisecond at any time base (bench/BM_Measure: eight timing
// rows of eight noisy channels at 10 s/div, every edge count within it, take
// about 0.85 ms).
inline constexpr std::uint64_t kLiveScanBudget = 131072;

// The live math channel's rows in one fill (MathSpanMeasurement). A screen
// holds 5000 x T / N rows at a time base of T ms/div and N channels; up to
// 65536 every row is read (twice: the levels, then the edges), so the math
// channel is timed up to 10 ms/div at one channel, 20 at two, 50 at four and
// 100 at eight. Beyond, its levels come from 16384 rows spread evenly over
// the screen (each a read from elsewhere in memory, several times a row read
// in turn) and its timing is refused ("–" with the reason), as rows that far
// apart could not time an edge. Either way a math row costs a fill at most
// about 0.75 ms (bench/BM_Measure, a math row beside seven others: 0.73 ms
// when 62500 rows are timed at 100 ms/div, 0.25 ms spread at 10 s/div).
inline constexpr MathRowBudget kLiveMathRowBudget{65536, 16384};

// One row of the panel: a channel (0-based, kMathChannelIndex for the math
// channel) and what is shown of it.
struct MeasurementRow {
    bool shown = false;
    std::uint8_t channel = 0;
    Quantity quantity = Quantity::frequency;
    friend bool operator==(const MeasurementRow&, const MeasurementRow&) = default;
};

struct MeasurementSetup {
    std::array<MeasurementRow, kMeasurementRows> rows{};
    SpanChoice span;  // the screen, or between the cursors while they are shown
};

// What the last fill measured: row by row (in volts, the math channel's in
// its unit), and every quantity of the channels the rows name (for a probe's
// units: inChannelUnits) and of the math channel when one names it.
struct MeasurementResults {
    std::array<Value, kMeasurementRows> values{};
    std::array<ChannelMeasurement, logger::kMaxChannels> channels{};
    ChannelMeasurement math{};
    std::uint32_t channelCount = 1;
    std::uint64_t fills = 0;  // how many fills were measured since the start
};

// The window's measurements, computed on the fill thread after each fill (over
// what that fill showed) and handed to the window, which only shows them. The
// window sets the rows and span; both sides copy under one short lock, so
// neither waits for the other's work. The math channel's definition comes
// with the fill (its request's copy, params.math), so a row naming it
// measures what that fill drew.
class LiveMeasurements final : public FillFollower {
public:
    explicit LiveMeasurements(std::uint64_t scanBudget = kLiveScanBudget,
                              const MathRowBudget& mathRowBudget = kLiveMathRowBudget)
        : mBudget(scanBudget), mMathBudget(mathRowBudget) {}

    void setSetup(const MeasurementSetup& setup);
    MeasurementSetup setup() const;
    MeasurementResults results() const;

    // Fill thread.
    void followFill(const FillParams& params) override;

private:
    const std::uint64_t mBudget;
    const MathRowBudget mMathBudget;
    mutable std::mutex mMutex;  // guards mSetup and mResults
    MeasurementSetup mSetup;
    MeasurementResults mResults;
    // Fill thread only.
    SpanMeasurement mWork;
    MathSpanMeasurement mMathWork;
};

}  // namespace kvx::measure
