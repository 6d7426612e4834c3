#pragma once

#include <cstdint>

#include "export/StopSignals.h"

namespace kvx::cli {

// What an export tells while it runs (the tool's progress line, the window's
// progress dialog) and where it learns that it is to stop.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    // The export's size in the units update() counts; called once, before any update.
    virtual void begin(std::uint64_t totalUnits) = 0;
    // `doneUnits` of the total are done and `outputBytes` written. Called from
    // the thread that exports, between blocks: no allocation, no waiting.
    virtual void update(std::uint64_t doneUnits, std::uint64_t outputBytes) = 0;
    // True: the export stops and leaves no output (the window's Cancel).
    virtual bool cancelled() const = 0;
};

// Whether the running export is to stop: Ctrl+C or SIGTERM (the tool), or its
// progress' cancel (the window).
inline bool exportStopped(const ExportProgress* progress) {
    return stopRequested() || (progress && progress->cancelled());
}

}  // namespace kvx::cli
