/*
 * Checks the free-memory figure read from meminfo text, given in kB and returned in bytes, and
 * then the live value of the machine running the test.
 */
#include <gtest/gtest.h>

#include "platform/MemoryStatus.h"

namespace kvx {
namespace {

TEST(MemoryStatus, ParsesMemAvailableInBytes) {
    const char* meminfo = "MemTotal:       24000000 kB\nMemFree:  100 kB\nMemAvailable:   115840 kB\n";
    EXPECT_EQ(parseMemAvailable(meminfo), 115840ull * 1024);
    EXPECT_EQ(parseMemAvailable("MemTotal: 5 kB\n"), std::nullopt);
    // A label without a number gives no value rather than zero.
    EXPECT_EQ(parseMemAvailable("MemAvailable: x kB\n"), std::nullopt);
}

TEST(MemoryStatus, ReadsThisMachine) { EXPECT_GT(ProcMemoryStatus{}.availablePhysicalBytes(), 0u); }

}  // namespace
}  // namespace kvx
