#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/ElmLine.h"

namespace kvx {
namespace {

using Kind = ElmLine::Kind;
using Bytes = std::vector<int>;

struct LineCase {
    const char* line;
    Kind kind;
    std::uint32_t ecu;  // 0: no header
    Bytes bytes;        // the message without header, PCI or checksum
    int countOrIndex = 0;
};

// Each answer form the interpreter writes, with the bytes and sender read from it.
TEST(ElmLine, ReadsEveryFormatOfTheInterpreter) {
    const LineCase cases[] = {
        // Headers off: spaces on or off, either case, any line end.
        {"41 0C 0D 48 \r\n", Kind::Message, 0, {0x41, 0x0C, 0x0D, 0x48}},
        {"410C0D48\r", Kind::Message, 0, {0x41, 0x0C, 0x0D, 0x48}},
        {"41 0c 0d 48\n", Kind::Message, 0, {0x41, 0x0C, 0x0D, 0x48}},
        {"  43 02 0A 9B 0A 9C", Kind::Message, 0, {0x43, 0x02, 0x0A, 0x9B, 0x0A, 0x9C}},
        {"A6\r\n", Kind::Message, 0, {0xA6}},
        // CAN 11-bit with its PCI byte, padding after the length dropped.
        {"7E8 06 41 00 BE 3E A8 13 \r\n", Kind::Message, 0x7E8, {0x41, 0x00, 0xBE, 0x3E, 0xA8, 0x13}},
        {"7E9 04 41 0C 0D 48 00 00 00\r", Kind::Message, 0x7E9, {0x41, 0x0C, 0x0D, 0x48}},
        {"7E8064100BE3EA813\r", Kind::Message, 0x7E8, {0x41, 0x00, 0xBE, 0x3E, 0xA8, 0x13}},
        {"7e8 03 41 0d 32\r", Kind::Message, 0x7E8, {0x41, 0x0D, 0x32}},
        // CAN 29-bit.
        {"18 DA F1 10 04 41 0C 0D 48 \r", Kind::Message, 0x18DAF110, {0x41, 0x0C, 0x0D, 0x48}},
        {"18DAF11103410D32\r", Kind::Message, 0x18DAF111, {0x41, 0x0D, 0x32}},
        // ISO 9141-2 / J1850 VPW (sum), J1850 PWM (CRC), ISO 14230 (sum, length in the format byte).
        {"48 6B 10 41 0C 1A F8 22\r", Kind::Message, 0x10, {0x41, 0x0C, 0x1A, 0xF8}},
        {"41 6B 10 41 0C 1A F8 3D\r", Kind::Message, 0x10, {0x41, 0x0C, 0x1A, 0xF8}},
        {"83 F1 11 41 0D 3C 0F\r", Kind::Message, 0x11, {0x41, 0x0D, 0x3C}},
        // The checksum decides: a plain answer of PID 6B stays an answer.
        {"41 6B 10 41 0C 1A F8 3E\r", Kind::Message, 0, {0x41, 0x6B, 0x10, 0x41, 0x0C, 0x1A, 0xF8, 0x3E}},
        // Multi-frame, CAN auto formatting, headers off.
        {"00C\r", Kind::Count, 0, {}, 12},
        {"014 \r\n", Kind::Count, 0, {}, 20},
        {"0: 49 02 01 31 44 34\r", Kind::Segment, 0, {0x49, 0x02, 0x01, 0x31, 0x44, 0x34}, 0},
        {"1:474D31\r", Kind::Segment, 0, {0x47, 0x4D, 0x31}, 1},
        // Multi-frame with headers: first and consecutive frames.
        {"7E8 10 14 49 02 01 31 44 34\r", Kind::FirstFrame, 0x7E8, {0x49, 0x02, 0x01, 0x31, 0x44, 0x34}, 0x14},
        {"7E8 21 47 4D 31 32 33 34 35\r", Kind::NextFrame, 0x7E8, {0x47, 0x4D, 0x31, 0x32, 0x33, 0x34, 0x35}, 1},
        {"18 DA F1 10 22 36 37 00 00 00 00 00\r", Kind::NextFrame, 0x18DAF110, {0x36, 0x37, 0, 0, 0, 0, 0}, 2},
        // No auto formatting, headers off: the PCI byte shows.
        {"04 41 0C 0D 48 00 00 00\r", Kind::Message, 0, {0x41, 0x0C, 0x0D, 0x48}},
        {"10 0E 43 06 01 33 02 44\r", Kind::FirstFrame, 0, {0x43, 0x06, 0x01, 0x33, 0x02, 0x44}, 0x0E},
        // Echoes of hex requests are plain bytes below the response services.
        {"0100\r", Kind::Message, 0, {0x01, 0x00}},
        {"01 0C\r", Kind::Message, 0, {0x01, 0x0C}},
        // Everything else is text.
        {"NO DATA\r\n", Kind::Text, 0, {}},
        {"ELM327 v1.5\r", Kind::Text, 0, {}},
        {"6\r", Kind::Text, 0, {}},
        {"41 1  2\r", Kind::Text, 0, {}},
        {"41 0C1AF8\r", Kind::Text, 0, {}},
        {"7E8 41 0C\r", Kind::Text, 0, {}},  // a header without its PCI byte
        {"7E8 30 00 00\r", Kind::Text, 0, {}},  // flow control
        {"\r\n", Kind::Text, 0, {}},
        {"", Kind::Text, 0, {}},
        {"G: 41 00\r", Kind::Text, 0, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        ElmLine read;
        readElmLine(c.line, read);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.ecu, c.ecu);
        EXPECT_EQ(read.hasHeader, c.ecu != 0);
        EXPECT_EQ(Bytes(read.payload().begin(), read.payload().end()), c.bytes);
        if (c.kind == Kind::Count || c.kind == Kind::FirstFrame) {
            EXPECT_EQ(read.count, c.countOrIndex);
        }
        if (c.kind == Kind::Segment || c.kind == Kind::NextFrame) {
            EXPECT_EQ(read.index, c.countOrIndex);
        }
    }
}

TEST(ElmLine, J1850CrcOfTheStandardsExample) {
    // SAE J1850's check value of "123456789".
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(j1850Crc(text), 0x4B);
}

TEST(ElmLine, OverlongLinesKeepTheirFirstBytes) {
    const std::string line = "41 " + std::string(3000, 'A') + "\r";
    ElmLine read;
    readElmLine(line, read);
    EXPECT_EQ(read.kind, Kind::Text);  // groups of mixed sizes
    const std::string segment = "0: " + std::string(3000, '7') + "\r";
    readElmLine(segment, read);
    EXPECT_EQ(read.kind, Kind::Segment);
    EXPECT_EQ(read.size, ElmLine::kMaxBytes);
}

}  // namespace
}  // namespace kvx
