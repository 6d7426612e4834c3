#pragma once

#include <cstdint>

#include "acquisition/FillParams.h"

namespace kvx {

class Semaphore;

// What one fill calls out to besides its parameters. Any of them may be null:
// without a trigger search a live fill starts by the time rule, without a
// reloader (no file commands) nothing is reloaded.
struct FillHooks {
    FillTriggerSearch* trigger = nullptr;
    FillWindowReloader* reloader = nullptr;
    // The sample store's buffer lock ("SEMAPHORE_BUFFER_ACCES"), taken around a
    // windowed reload while the fill thread holds the fill lock (the one order
    // in which the two are held together).
    Semaphore* bufferLock = nullptr;
};

// Time bases from this value on never use the trigger.
inline constexpr std::uint32_t kTriggerMaxUsPerDivision = 500000;
// A live screen ends this long before the newest data.
inline constexpr std::uint64_t kLiveLagUs = 200000;
// A reload waits this long for the buffer lock, then goes on with the blocks held.
inline constexpr std::uint32_t kFillReloadLockTimeoutMs = 10000;

// Which vector code reduces the samples: the widest the processor has (the
// default), or a narrower one, so that tests can check every variant.
enum class FillVectorCode { Widest, Sse2, Scalar };
void setFillVectorCode(FillVectorCode code);

// The block and sample where the screen of `params` starts (live by the trigger
// or the time rule, browse by the position, clamped to the held range); runs
// the windowed reload when the screen leaves the ring's window.
FillStart findFillStart(FillParams& params, const FillHooks& hooks);

// One fill: reduces the samples of every plot column to their minimum and
// maximum per channel, writes two points per column into params.points and
// offers the OBD answers it passes to the eight OBD rows. With the math
// channel on (params.math) it writes the math trace's two points of every
// column beside them into params.points->math (see MathColumn.h). Returns the number
// of points written per channel. Allocates nothing.
std::uint32_t runFill(FillParams& params, const FillHooks& hooks);

}  // namespace kvx
