/*
 * Reads the available memory by scanning the meminfo text line by line and converting the matching
 * number from KiB to bytes.
 */
#include "platform/MemoryStatus.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace kvx {

std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    std::size_t at = 0;
    while (at < meminfo.size()) {
        // find gives npos for a last line without a newline; min turns that into the end of the
        // text.
        const std::size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        std::uint64_t kib = 0;
        const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (ec != std::errc{} || rest == line.data()) return std::nullopt;
        // Refuses a number whose product would wrap around; 2048 passes and gives 2097152 bytes.
        if (kib > UINT64_MAX / 1024) return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

std::uint64_t ProcMemoryStatus::availablePhysicalBytes() const {
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened leaves the text empty, which ends up as 0 too.
    return parseMemAvailable(text.str()).value_or(0);
}

}  // namespace kvx
