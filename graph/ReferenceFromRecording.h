#pragma once

#include <cstdint>
#include <optional>

#include "graph/ReferenceTrace.h"

namespace kvx {

class RecordingFile;

namespace reference {

// Why a span of a recording file gave no reference.
enum class RecordingSpanStatus {
    taken,
    unreadable,     // not a recording file the reader takes, or its blocks could not be read
    noSuchChannel,  // the recording's channel mode has no such channel
    pastEnd,        // the span starts at or after the recording's end
};

struct RecordingSpan {
    RecordingSpanStatus status = RecordingSpanStatus::unreadable;
    std::optional<ReferenceTrace> trace;  // set when taken
};

// Channel `channel`'s samples of the recording in `file` from `startUs` (the
// file's time, as the time track counts it) over `spanUs` microseconds, cut
// to the file's end and to ReferenceTrace::kMaxSamples: the samples the fill
// shows on a screen that starts there, as a screen reference takes them. Only
// the blocks of the span are read, through the recording reader; the name is
// left for the caller, and the reference is aligned at its first sample.
RecordingSpan fromRecording(RecordingFile& file, int channel, std::uint64_t startUs, std::uint64_t spanUs);

}  // namespace reference
}  // namespace kvx
