#include "graph/DefaultChannelRecords.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace kvx {
namespace {

// What a recording made without a window stores: the records the program's
// window holds right after it starts (1024 x 768, plot centre y 262, 480 pixels
// high) once the logger's ranges are read.
TEST(DefaultChannelRecords, AreTheStartedWindowsRecordsWithTheLoggersRanges) {
    // Channel 1 at 5 V/div, channel 2 at 0.2, the rest 0.5.
    const ChannelViews records = defaultChannelRecords(0b01'01'01'01'01'01'00'11);
    const int above[8] = {210, 150, 90, 30, -30, -90, -150, -210};
    const double voltsPerDiv[8] = {5.0, 0.2, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    for (std::size_t k = 0; k < 8; ++k) {
        const ChannelView& record = records[k];
        EXPECT_EQ(record.zeroY, 262 - above[k]) << k;
        EXPECT_EQ(record.voltsPerDiv, voltsPerDiv[k]) << k;
        EXPECT_DOUBLE_EQ(record.offset, voltsPerDiv[k] * 8 / 480 * above[k]) << k;
        EXPECT_EQ(record.visible, 1) << k;
        EXPECT_EQ(record.x10, 0) << k;
        const std::string name = "CH" + std::to_string(k + 1);
        EXPECT_EQ(record.shortNameText(), name) << k;
        EXPECT_EQ(record.commentText(), name) << k;
    }
    EXPECT_NE(records[0].colour, records[1].colour);
}

}  // namespace
}  // namespace kvx
