#pragma once

#include <chrono>
#include <cstdint>

#include "export/ExportProgress.h"

namespace kvx::cli {

// The "  42%  310.5 MB/s" line an export keeps up to date on stderr, shown
// only when stderr is a terminal and redrawn at most five times a second.
class ProgressLine final : public ExportProgress {
public:
    ProgressLine();
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void begin(std::uint64_t totalUnits) override { mTotal = totalUnits; }
    void update(std::uint64_t doneUnits, std::uint64_t outputBytes) override;
    // Ctrl+C stops the tool's export through the stop signals, not through here.
    bool cancelled() const override { return false; }
    // Ends the line (a newline when one was drawn).
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    std::uint64_t mTotal = 0;
    const bool mShown;
    const Clock::time_point mStart = Clock::now();
    Clock::time_point mLastDrawn{};
    bool mDrawn = false;
};

}  // namespace kvx::cli
