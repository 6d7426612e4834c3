/*
 * Builds the status bar's message from a snapshot of the window's state. statusLine tests the
 * states in order of priority and returns at the first match, so moving a test changes which
 * message wins.
 */
#include "app/StatusLine.h"

#include <cstdio>

namespace kvx {

namespace {

constexpr std::string_view kSeparator = " · ";

std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Megabytes (10^6 bytes) with one decimal and a decimal comma: "12,3 MB".
std::string megabytes(std::uint64_t bytes) {
    // Adding half a tenth rounds to the nearest one: 1'950'000 bytes give 20 tenths and so "2,0
    // MB", where plain division would give "1,9 MB".
    const std::uint64_t tenths = (bytes + 50'000) / 100'000;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

}  // namespace

std::string clockText(std::uint64_t us, bool tenths) {
    const std::uint64_t seconds = us / 1'000'000;
    char text[40];
    // The hours are not wrapped at 24 and simply grow wider than two digits: 100 hours read
    // "100:00:00".
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    std::string out(text);
    if (tenths) {
        out += ',';  // appended apart: `"," + text` trips a false -Wrestrict of g++ 12 at -O3
        // Tenths are cut, not rounded, so they agree with the whole seconds: 12'599'999 us give
        // "00:00:12,5".
        out += std::to_string(us / 100'000 % 10);
    }
    return out;
}

StatusLine statusLine(const WindowStatus& status) {
    if (status.recording) {
        std::string text = "REC ";
        text += clockText(status.totalUs, false);
        text += kSeparator;
        text += megabytes(status.recordedBytes);
        text += kSeparator;
        text += fileNameOf(status.path);
        return {text, true};
    }
    if (status.running && status.waitingForTrigger) return {std::string(kStatusWaitingForTrigger), false};
    if (status.running) return {std::string(kStatusRunning), false};
    if (status.fileShown) {
        std::string text(fileNameOf(status.path));
        text += kSeparator;
        text += clockText(status.totalUs, true);
        if (status.shown != nullptr && status.shown->started) {
            // "2027-01-02T08:15:00+01:00" read as the Hungarian "2027.01.02. 08:15".
            const std::string iso = isoLocalTime(*status.shown->started);
            text += kSeparator;
            // The pieces are cut at fixed positions, so this relies on isoLocalTime keeping its
            // layout; substr throws if the text is shorter than a start position.
            text += iso.substr(0, 4) + "." + iso.substr(5, 2) + "." + iso.substr(8, 2) + ". " + iso.substr(11, 5);
        }
        if (status.shown != nullptr && !status.shown->note.empty()) {
            text += kSeparator;
            text += status.shown->note;
        }
        return {text, false};
    }
    if (!status.present) return {std::string(kStatusNoLogger), false};
    return {std::string(kStatusReady), false};
}

}  // namespace kvx
