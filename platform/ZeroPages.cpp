#include "platform/ZeroPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace kvx {

void zeroPages(void* begin, std::size_t bytes) {
    static const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto* const first = static_cast<std::uint8_t*>(begin);
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t pagesFrom = (start + pageBytes - 1) & ~(pageBytes - 1);
    const std::uintptr_t pagesTo = (start + bytes) & ~(pageBytes - 1);
    if (pagesTo <= pagesFrom) {
        std::memset(first, 0, bytes);
        return;
    }
    std::memset(first, 0, pagesFrom - start);
    std::memset(reinterpret_cast<void*>(pagesTo), 0, start + bytes - pagesTo);
    if (::madvise(reinterpret_cast<void*>(pagesFrom), pagesTo - pagesFrom, MADV_DONTNEED) != 0)
        std::memset(reinterpret_cast<void*>(pagesFrom), 0, pagesTo - pagesFrom);
}

}  // namespace kvx
