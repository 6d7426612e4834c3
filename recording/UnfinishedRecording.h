#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// A recording whose end never ran: the program was killed or crashed while it
// recorded, and its blocks are still in the temporary file.
//
// The file itself cannot tell: its format has no end mark, and a recording
// whose save dialog was cancelled stays in the temporary file as well. So a
// marker beside it, "<temporary file>.recording", exists from the start of a
// recording until its end (saved or not); the file's lock tells a recording
// that still runs, in this program or another one.
struct UnfinishedRecording {
    std::string path;          // the temporary file
    std::uint64_t blocks = 0;  // its whole blocks
};

// "%1": the temporary file, "%2": its whole blocks.
inline constexpr std::string_view kUnfinishedRecordingQuestion =
    "Egy befejezetlen felvétel maradt meg (%1, %2 blokk). Megnyitja?";

std::string recordingMarkerPath(const std::string& temporaryPath);
// The recording in `temporaryPath` has begun (true: the marker is there).
bool markRecordingBegun(const std::string& temporaryPath);
// The recording in `temporaryPath` has ended or was given up: it is no longer offered.
void markRecordingEnded(const std::string& temporaryPath);

// The unfinished recording in `temporaryPath`, if there is one: the marker is
// there, the file is a regular recording file that nobody holds (its lock is
// free) and it holds at least one whole block. Waits for nothing.
std::optional<UnfinishedRecording> findUnfinishedRecording(const std::string& temporaryPath);

// The question about it, with its path and block count.
std::string unfinishedRecordingQuestion(const UnfinishedRecording& recording);

}  // namespace kvx
