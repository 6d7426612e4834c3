#pragma once
// Counting allocator for allocation-count tests: every malloc, calloc and
// realloc of the process goes through here (memory still comes from the C
// library). Include it in exactly one source file of a test program. Address
// sanitizer builds bring their own allocator, so there the count is left out
// and KVX_COUNT_ALLOCATIONS stays undefined.
#include <atomic>
#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__)
#define KVX_COUNT_ALLOCATIONS 1
namespace {
std::atomic<long> gAllocations{0};
}  // namespace
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif
