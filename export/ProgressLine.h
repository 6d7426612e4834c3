#pragma once

#include <chrono>
#include <cstdint>

namespace kvx::cli {

// The "  42%  310.5 MB/s" line an export keeps up to date on stderr, shown
// only when stderr is a terminal and redrawn at most five times a second.
class ProgressLine {
public:
    explicit ProgressLine(std::uint64_t totalUnits);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `doneUnits` of the total are done and `outputBytes` written.
    void update(std::uint64_t doneUnits, std::uint64_t outputBytes);
    // Ends the line (a newline when one was drawn).
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    const std::uint64_t mTotal;
    const bool mShown;
    const Clock::time_point mStart = Clock::now();
    Clock::time_point mLastDrawn{};
    bool mDrawn = false;
};

}  // namespace kvx::cli
