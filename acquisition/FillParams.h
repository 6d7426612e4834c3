#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "acquisition/BlockIndex.h"
#include "acquisition/FillRequest.h"
#include "acquisition/TriggerSearch.h"
#include "device/LoggerContract.h"
#include "types/FillPoints.h"
#include "types/SampleBlock.h"
#include "types/TriggerSettings.h"

namespace kvx {

class FillAnswerPositions;
class OBDChannel;

// Where one fill starts: a block of the ring and a sample within it (the
// trigger search's ring position, so its answer is taken as it is).
using FillStart = trigger::RingPosition;

// Parameter block of the display fill thread, guarded by "SEMA_FILL_DATA":
// written by the fill request on the user-interface thread, read by the fill.
struct FillParams {
    OBDChannel* obdChannels = nullptr;  // the eight OBD rows of the request (may be null)
    std::array<ObdRowRange, 8> obdRanges{};  // their ranges, copied from the request
    const SampleBlock* ring = nullptr;
    // The ring's block index; without one whole blocks are read from the ring.
    const BlockIndex* index = nullptr;
    // The y of the index's answers kept from the last fills (the fill thread's
    // own); without it every answer is decoded.
    FillAnswerPositions* answerPositions = nullptr;
    std::uint32_t writeIndex = 0;       // copied at the request; a windowed reload updates it
    std::uint32_t oldestIndex = 0;      // copied at the request; a windowed reload updates it
    std::uint64_t windowStart = 0;      // microseconds; copied at the request; a windowed reload updates it
    FillPointArrays* points = nullptr;
    std::uint32_t channelCount = 1;     // N = 1, 2, 4 or 8
    std::uint32_t usPerDivision = 0;    // T
    std::uint64_t position = kLivePosition;  // time at the plot's centre, or kLivePosition
    std::uint16_t columns = 0;          // C, at most kFillMaxColumns
    FillScale scale;                    // value-to-y of the layout and channel records at the request
    // The trigger record and trigger time, copied from the request: the fill
    // never reads the view state the user-interface thread writes.
    TriggerSettings trigger;
    std::int32_t triggerTimeUs = 0;
    MathFill math;          // copied from the request: the math trace, off by default
    FillStart screenStart;  // written by the fill: where its screen started
};

// The trigger search of a live fill. It copies the trigger record itself and
// answers with the start it found, or nothing when the trigger is disabled.
// Called only for live fills at time bases below 500 ms/div.
class FillTriggerSearch {
public:
    virtual ~FillTriggerSearch() = default;
    virtual std::optional<FillStart> liveStart(const FillParams& params) = 0;
};

// The windowed reload of a shown file that is longer than the ring: loads the
// file part from `position` on into the ring and updates write index, oldest
// index and window start in `params`. Called with "SEMAPHORE_BUFFER_ACCES"
// held; returns whether a file was shown (nothing changes when none is).
class FillWindowReloader {
public:
    virtual ~FillWindowReloader() = default;
    virtual bool reloadWindow(std::uint64_t position, FillParams& params) = 0;
};

}  // namespace kvx
