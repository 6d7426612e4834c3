/*
 * Keeps one status line on stderr current while an export reports its progress; the rate is the
 * average since construction, not the momentary speed.
 */
#include "export/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace kvx::cli {

ProgressLine::ProgressLine() : mShown(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update(std::uint64_t doneUnits, std::uint64_t outputBytes) {
    if (!mShown) return;
    const Clock::time_point now = Clock::now();
    if (mDrawn && now - mLastDrawn < std::chrono::milliseconds(200)) return;
    mLastDrawn = now;
    mDrawn = true;
    const double seconds = std::chrono::duration<double>(now - mStart).count();
    // An export of no units counts as complete, which avoids 0/0.
    const double percent = mTotal == 0 ? 100.0 : 100.0 * static_cast<double>(doneUnits) / static_cast<double>(mTotal);
    const double rate = seconds > 0 ? static_cast<double>(outputBytes) / 1e6 / seconds : 0.0;
    // The carriage return and the padded widths let each drawing cover the last.
    std::fprintf(stderr, "\r%5.1f%%  %8.1f MB/s", percent, rate);
    std::fflush(stderr);
}

void ProgressLine::finish() {
    // Clearing mDrawn below makes the destructor's call harmless after an explicit one.
    if (!mDrawn) return;
    std::fputs("\n", stderr);
    mDrawn = false;
}

}  // namespace kvx::cli
