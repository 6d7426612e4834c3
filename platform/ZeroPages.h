#pragma once

#include <cstddef>

namespace kvx {

// Zeroes `bytes` bytes from `begin` inside a private anonymous mapping. The
// whole pages among them are handed back to the system instead of written
// (MADV_DONTNEED): they read as zero again, and no longer count as resident
// until they are written, so clearing a large ring that held little costs
// little and leaves only what is written later resident. The bytes before the
// first and after the last whole page are written as zeroes.
void zeroPages(void* begin, std::size_t bytes);

// Hands the whole pages among `bytes` bytes from `begin` (inside a private
// anonymous mapping) back to the system, for memory whose contents are no
// longer needed: they read as zero afterwards. The bytes before the first and
// after the last whole page keep theirs.
void discardPages(void* begin, std::size_t bytes);

}  // namespace kvx
