/*
 * Compares the exact text that writeTroubleCodes sends through an ElmWriter with the expected
 * lines, for CAN and non-CAN framing. Each case gets its own output collector and writer, so no
 * text carries over. Spaces and line ends count in the comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterOutputText.h"
#include "simulator/TroubleCodeFrames.h"

namespace kvx::sim {
namespace {

TEST(TroubleCodeFrames, EachBusFramesTheCodesItsOwnWay) {
    struct Case {
        bool can;
        std::uint8_t service;
        std::vector<std::uint16_t> codes;
        const char* output;
    };
    const Case cases[] = {
        {true, 0x43, {}, "43 00 \r\n"},
        {true, 0x43, {0x0133}, "43 01 01 33 \r\n"},
        {true, 0x47, {0x0133, 0xC100}, "47 02 01 33 C1 00 \r\n"},
        {true, 0x43, {0x0133, 0x0244, 0x0135}, "008 \r\n0: 43 03 01 33 02 44 \r\n1: 01 35 00 00 00 00 00 \r\n"},
        {true, 0x43, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505},
         "00C \r\n0: 43 05 01 01 02 02 \r\n1: 03 03 04 04 05 05 00 \r\n"},
        {true, 0x43, {1, 2, 3, 4, 5, 6, 7, 8},
         "012 \r\n0: 43 08 00 01 00 02 \r\n1: 00 03 00 04 00 05 00 \r\n2: 06 00 07 00 08 00 00 \r\n"},
        {false, 0x43, {}, "43 00 00 00 00 00 00 \r\n"},
        {false, 0x43, {0x0133}, "43 01 33 00 00 00 00 \r\n"},
        {false, 0x47, {0x0133, 0x0244, 0x0135}, "47 01 33 02 44 01 35 \r\n"},
        {false, 0x43, {0x0133, 0x0244, 0x0135, 0x4ABC}, "43 01 33 02 44 01 35 \r\n43 4A BC 00 00 00 00 \r\n"},
    };
    for (const Case& c : cases) {
        test::InterpreterOutputText out;
        const ElmFormat format;
        ElmWriter writer(out, format);
        writeTroubleCodes(writer, c.service, c.codes, c.can);
        EXPECT_EQ(out.text, c.output) << (c.can ? "CAN, " : "ISO, ") << c.codes.size() << " codes";
    }
}

TEST(TroubleCodeFrames, SpacesOffAndLowerCaseReachTheCountAndSegmentLines) {
    test::InterpreterOutputText out;
    const ElmFormat format{.spaces = false, .lowerCaseHex = true};
    ElmWriter writer(out, format);
    // Three codes force the segmented form, so the length line and both numbered lines are
    // covered.
    writeTroubleCodes(writer, 0x43, std::vector<std::uint16_t>{0x0ABC, 0x0244, 0x0135}, true);
    EXPECT_EQ(out.text, "008\r\n0:43030abc0244\r\n1:01350000000000\r\n");
}

}  // namespace
}  // namespace kvx::sim
