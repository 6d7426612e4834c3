#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recording/RecordingMetadata.h"

namespace kvx {

// What the status bar's message pane tells of the window's state.
struct WindowStatus {
    bool present = false;            // a logger is attached
    bool running = false;            // the acquisition runs
    bool waitingForTrigger = false;  // the live screen waits for an edge ("Normál", "Egyszeri")
    bool recording = false;          // the temporary file is being written
    bool fileShown = false;          // an opened recording is shown
    std::uint64_t totalUs = 0;       // recorded (or shown) time
    std::uint64_t recordedBytes = 0;  // the temporary file's size while recording
    std::string_view path;           // the temporary file while recording, else the shown file
    const RecordingMetadata* shown = nullptr;  // the shown file's trailer, when it had one
};

struct StatusLine {
    std::string text;  // UTF-8
    bool alert = false;  // shown in red (a recording runs)
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

inline constexpr std::string_view kStatusReady = "Kész";
inline constexpr std::string_view kStatusNoLogger = "Nincs csatlakoztatott KVX-4100 – csatlakoztassa az eszközt";
inline constexpr std::string_view kStatusRunning = "Mérés fut";
inline constexpr std::string_view kStatusWaitingForTrigger = "Várakozás triggerre";

// The pane's line, the first that applies: a recording ("REC 00:01:23 ·
// 12,3 MB · KVXTemp.VNdat", in red), a running acquisition (waiting for the
// trigger's edge, or simply running), a shown file (its
// name and length, "mérés.VNdat · 00:00:12,5", then from its trailer the
// local start and the note: "· 2027.01.02. 08:15 · Hideg motor"), no logger
// attached, ready.
StatusLine statusLine(const WindowStatus& status);

// "hh:mm:ss" of whole seconds; with `tenths`, ",t" after it.
std::string clockText(std::uint64_t us, bool tenths);

}  // namespace kvx
