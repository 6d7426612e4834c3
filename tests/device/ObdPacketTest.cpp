/*
 * Checks both directions of the OBD packet layout: a request becomes 'R', a length byte and the
 * text, and a received packet gives back its text from byte 2 on.
 */
#include "device/ObdPacket.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

TEST(ObdPacket, RequestIsRLengthAndText) {
    std::uint8_t out[logger::kObdPacketMax] = {};
    ASSERT_EQ(buildObdRequest("0100\r\n", out), 8u);
    EXPECT_EQ(out[0], 'R');
    EXPECT_EQ(out[1], 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 2, 6), "0100\r\n");
    // 62 characters plus the two leading bytes fill the 64-byte packet exactly.
    const std::string longest(62, 'A');
    EXPECT_EQ(buildObdRequest(longest, out), 64u);
    EXPECT_EQ(buildObdRequest(longest + "A", out), 0u);  // does not fit a packet
}

TEST(ObdPacket, TextStartsAtByteTwoAndIsBoundedByThePacket) {
    // Larger than a packet, so that a length of 80 stays inside the array.
    std::uint8_t packet[80] = {0xFF, 0xFF, 'O', 'K', '\r', '\n', '>'};
    EXPECT_EQ(obdPacketText(packet, 7), "OK\r\n>");
    EXPECT_EQ(obdPacketText(packet, 2), "");
    EXPECT_EQ(obdPacketText(packet, 1), "");
    EXPECT_EQ(obdPacketText(packet, 0), "");
    EXPECT_EQ(obdPacketText(packet, 80).size(), 62u);  // never past the 64-byte packet
}

}  // namespace
}  // namespace kvx
