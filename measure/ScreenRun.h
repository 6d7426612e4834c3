#pragma once

#include "acquisition/FillParams.h"
#include "measure/BlockRun.h"

namespace kvx::measure {

// Which samples of a screen are measured: all it shows, or those between two
// times on it, in microseconds after the screen's start (the cursors' lines).
struct SpanChoice {
    bool betweenTimes = false;
    double fromUs = 0.0;
    double toUs = 0.0;
};

// The ring run of what the fill of `params` showed: from its screen start on,
// ten divisions of the time base (samples at 0 <= t < 10 T), or the samples
// at from <= t <= to of `span`, in either case no further than the data held.
// Empty (count 0) without data.
BlockRun screenRun(const FillParams& params, const SpanChoice& span);

}  // namespace kvx::measure
