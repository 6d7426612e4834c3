/*
 * Splits a byte range into its whole pages, which go back to the kernel, and the partial pages at
 * both ends, which only zeroPages() writes.
 */
#include "platform/ZeroPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace kvx {
namespace {

// The whole pages among the bytes: [first, end), empty when there is none.
struct WholePages {
    std::uintptr_t first;
    std::uintptr_t end;
};

WholePages wholePagesOf(const void* begin, std::size_t bytes) {
    static const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Rounds the start up and the end down. With 4096-byte pages, 10000 bytes from address 5000
    // give [8192, 12288).
    const std::uintptr_t first = (start + pageBytes - 1) & ~(pageBytes - 1);
    const std::uintptr_t end = (start + bytes) & ~(pageBytes - 1);
    // A range inside one page would give an end before its first, so it collapses to empty.
    return end > first ? WholePages{first, end} : WholePages{start, start};
}

bool discard(const WholePages& pages) {
    return pages.end == pages.first ||
           ::madvise(reinterpret_cast<void*>(pages.first), pages.end - pages.first, MADV_DONTNEED) == 0;
}

}  // namespace

void zeroPages(void* begin, std::size_t bytes) {
    auto* const first = static_cast<std::uint8_t*>(begin);
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    const WholePages pages = wholePagesOf(begin, bytes);
    if (pages.end == pages.first) {
        std::memset(first, 0, bytes);
        return;
    }
    std::memset(first, 0, pages.first - start);
    std::memset(reinterpret_cast<void*>(pages.end), 0, start + bytes - pages.end);
    // If the kernel refuses, the pages are written, so the range reads as zero either way.
    if (!discard(pages)) std::memset(reinterpret_cast<void*>(pages.first), 0, pages.end - pages.first);
}

void discardPages(void* begin, std::size_t bytes) { (void)discard(wholePagesOf(begin, bytes)); }

}  // namespace kvx
