/*
 * Checks how a packet becomes a SampleBlock, first with worked examples and then against a plain
 * second decoder on random packets. A test builds a packet from readings and side text, passes it
 * through decodeOne or decodeText, and compares stored samples, extremes and OBD slots. Decoding
 * has memory: an unfinished line and the PID last answered carry over to the next packet. Tests
 * therefore take a new decoder where cases must not affect each other, and keep one decoder where
 * a line or a request spans packets. In the random test both decoders must see the same packets in
 * the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PacketImage.h"
#include "acquisition/PacketDecoder.h"

namespace kvx {
namespace {

using test::makePacket;
using test::Packet;

// Fills the entries of unused channels too, so a test that picks one channel still hands over a
// complete scaling.
PacketScaling uniformScaling(int channels, double voltsPerDivision, bool x10) {
    PacketScaling scaling;
    scaling.channelCount = channels;
    scaling.rangeCode.fill(logger::rangeCodeOf(voltsPerDivision));
    scaling.x10.fill(x10);
    return scaling;
}

// The decoder comes in by reference because its pending line must survive from one call to the
// next.
SampleBlock decodeOne(PacketDecoder& decoder, const Packet& packet, const PacketScaling& scaling) {
    SampleBlock block;
    decoder.decode(packet, scaling, block);
    return block;
}

// Feeds `text` through the side channel of as many packets as it needs and
// returns the block of every packet.
std::vector<SampleBlock> decodeText(PacketDecoder& decoder, std::string_view text) {
    std::vector<SampleBlock> blocks;
    // The test for 0 lets an empty text still produce one packet. Each chunk carries one
    // character, so 65 characters need two packets.
    for (std::size_t at = 0; at == 0 || at < text.size(); at += logger::kChunksPerPacket) {
        // Reading 256 is the midpoint, v = 0, so the samples stay at 6400 and only the text
        // matters.
        const Packet packet = makePacket([](std::size_t) { return std::uint16_t{256}; },
                                         text.substr(at, logger::kChunksPerPacket));
        blocks.push_back(decodeOne(decoder, packet, uniformScaling(1, 0.2, false)));
    }
    return blocks;
}

// A slot as its five bytes, which gtest compares and prints.
using SlotBytes = std::array<int, kObdSlotBytes>;
SlotBytes slot(int pid, int a = 0, int b = 0, int c = 0, int d = 0) { return {pid, a, b, c, d}; }
SlotBytes bytesOf(const ObdSlot& s) { return {s.pid, s.data[0], s.data[1], s.data[2], s.data[3]}; }

// --- The reference: the packet layout and the rules written out plainly, one
// sample and one character at a time, sharing nothing with the decoder. -------

struct ReferenceChannel {
    // Compared for equality with literals below, so callers must pass exactly 0.5, 2.0 or 5.0. Any
    // other value, 0.2 and 1.0 included, keeps the scale of 1.
    double voltsPerDivision;
    int x10;
};

// Decodes a packet chunk by chunk: 56 samples are scaled, then the chunk's one character is added
// to mLine or ends it. A finished line goes through groups and parse into the current slot. mLine,
// mAnswered and mPid outlive the call, so one instance must follow one stream from its start.
// Speed does not matter here; each rule should stay readable by itself.
class ReferenceDecoder {
public:
    SampleBlock decode(const Packet& packet, int channels, const ReferenceChannel* channel) {
        // Zeroed at the start, so slots that get no answer come out as PID 0 with zero data.
        SampleBlock block{};
        int currentSlot = 0;
        int slotsUsed = 0;
        for (int c = 0; c < 64; ++c) {
            for (int s = 0; s < 56; ++s) {
                // Bytes 0 to 55 of a chunk hold the upper eight bits of its readings, bytes 56 to
                // 62 the lowest bits. For s = 10 the lowest bit is bit 2 of byte 57; with 0x80 in
                // byte 10 and that bit set, the reading is 2 * 128 + 1 = 257.
                const int reading = 2 * packet[64 * c + s] + ((packet[64 * c + 56 + s / 8] >> (s % 8)) & 1);
                const int index = 56 * c + s;
                // 56 is a multiple of 1, 2, 4 and 8, so with those channel counts every chunk
                // starts again at channel 0.
                const ReferenceChannel& ch = channel[index % channels];
                const int v = reading - 256;
                int scaled = v;
                // This is 2.5 * v rounded down. For v = -1 it gives -2 + -1 = -3; an integer v / 2
                // would round towards zero and give -2.
                if (ch.voltsPerDivision == 0.5) scaled = 2 * v + static_cast<int>(std::floor(v / 2.0));
                if (ch.voltsPerDivision == 2.0) scaled = 10 * v;
                if (ch.voltsPerDivision == 5.0) scaled = 25 * v;
                // The largest span is 25 * v, from 6400 - 6400 = 0 to 6400 + 6375 = 12775, so bit
                // 15 is free for the x10 mark.
                auto value = static_cast<std::uint16_t>(6400 + scaled);
                if (ch.x10 != 0) value = static_cast<std::uint16_t>(value | 0x8000);
                block.samples[index] = value;
            }
            const std::uint8_t character = packet[64 * c + 63];
            // A zero byte means the chunk has no character. It does not end a line, so a line may
            // continue after a gap.
            if (character == 0) continue;
            if (character == '\r' || character == '\n' || character == '>') {
                // The LF of a CR LF pair finds the line already empty and is passed over.
                if (!mLine.empty()) {
                    parse(block.obd[currentSlot]);
                    // Seven answers can move the slot on, so currentSlot stops at 7 and later
                    // answers overwrite the eighth slot. An answer with PID 0 does not move it,
                    // and the next answer takes the same slot.
                    if (block.obd[currentSlot].pid != 0 && slotsUsed < 7) {
                        ++slotsUsed;
                        ++currentSlot;
                    }
                    mLine.clear();
                }
                // Done after the line is parsed: an answer ended directly by the prompt still
                // belongs to the request that the prompt closes.
                if (character == '>') mAnswered = false;
                continue;
            }
            // Characters past 255 are dropped, but the line stays open until its terminator, so
            // its tail is not taken for a new line.
            if (mLine.size() < 255) mLine.push_back(static_cast<char>(character));
        }
        for (int i = 0; i < 8; ++i) {
            // A channel that is not in use gets an empty range, minimum above maximum.
            block.minimum[i] = 65535;
            block.maximum[i] = 0;
            if (i >= channels) continue;
            // Sample i is the first one of channel i. The comparison uses stored values, x10 bit
            // included.
            block.minimum[i] = block.maximum[i] = block.samples[i];
            for (int k = i; k < 3584; k += channels) {
                if (block.samples[k] < block.minimum[i]) block.minimum[i] = block.samples[k];
                if (block.samples[k] > block.maximum[i]) block.maximum[i] = block.samples[k];
            }
        }
        return block;
    }

private:
    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The line's groups of hex digits between spaces; false for any other character.
    bool groups(std::vector<std::string>& out) const {
        std::string group;
        // The added space closes the last group, which would otherwise never be pushed.
        for (const char c : mLine + " ") {
            if (c == ' ' || c == '\t') {
                if (!group.empty()) out.push_back(group);
                group.clear();
            } else if (hexDigit(c) < 0) {
                return false;
            } else {
                group += c;
            }
        }
        return true;
    }

    // A Mode 01 answer: headers off (spaced or not), a CAN 11-bit header with
    // its PCI byte, or a bare PCI byte (no auto formatting).
    void parse(ObdSlot& target) {
        std::vector<std::string> g;
        // Every early return in this method leaves the target as it was, so a rejected line uses
        // no slot.
        if (!groups(g) || g.empty()) return;
        std::string digits;
        for (const std::string& one : g) digits += one;
        bool header = false;
        if (g.size() == 1) {
            // Bytes come in digit pairs, so an odd count means a three-digit header in front:
            // 7E804410C1AF8 has 13 digits and is read from the fourth on as 04 41 0C 1A F8.
            header = digits.size() % 2 == 1;
            if (digits.size() == 3) return;  // the count of a multi-line answer
        } else {
            // Spaced lines need two digits in every group after the first; this turns away 41 1 2
            // as well as 7E8041 0C1AF8.
            for (std::size_t i = 1; i < g.size(); ++i)
                if (g[i].size() != 2) return;
            if (g[0].size() != 2 && g[0].size() != 3) return;
            header = g[0].size() == 3;
        }
        std::vector<int> bytes;
        for (std::size_t i = header ? 3 : 0; i + 1 < digits.size(); i += 2)
            bytes.push_back(hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1]));
        const auto n = static_cast<int>(bytes.size());
        // Without a header the first byte counts as a length only if it fits: 04 41 0C 1A F8 has n
        // = 5 and 4 = n - 1, while 03 41 0D 00 00 00 00 00 is a full frame of 8 with padding. A
        // plain answer starts with 0x41, above 7, and so is never mistaken for one.
        if (header || (n >= 2 && bytes[0] >= 1 && bytes[0] <= 7 && (bytes[0] == n - 1 || n == 8) && bytes[1] >= 0x40)) {
            // After a header the length byte is required. In 7E8 41 0C it would be 0x41 = 65, so
            // the line is rejected.
            if (n < 1 || bytes[0] < 1 || bytes[0] > 15) return;
            // Cuts off the padding, and keeps the copy within the line when the length byte claims
            // more than arrived.
            const int length = std::min(bytes[0], n - 1);
            bytes = std::vector<int>(bytes.begin() + 1, bytes.begin() + 1 + length);
        }
        if (bytes.size() < 2 || bytes[0] != 0x41) return;
        // Only the latest PID is remembered. Within one request 00, 0C, 00 gives three accepted
        // answers, because 0C has replaced the first 00.
        if (mAnswered && bytes[1] == mPid) return;  // a second unit's answer to the same request
        mAnswered = true;
        mPid = bytes[1];
        target.pid = static_cast<std::uint8_t>(bytes[1]);
        // Writes all four bytes, so nothing remains of an earlier answer in a reused slot. Missing
        // bytes become 0 and bytes past the fourth are dropped.
        for (int i = 0; i < 4; ++i) target.data[i] = static_cast<std::uint8_t>(i + 2 < static_cast<int>(bytes.size()) ? bytes[i + 2] : 0);
    }

    // True from the first accepted answer until the next prompt; mPid has a meaning only while
    // this is true.
    bool mAnswered = false;
    int mPid = 0;
    std::string mLine;
};

// The sample loop stops at the first difference, which avoids thousands of messages. That fatal
// failure leaves only this function, so a caller in a loop has to check for it.
void expectSameBlock(const SampleBlock& actual, const SampleBlock& expected) {
    for (std::size_t k = 0; k < logger::kSamplesPerPacket; ++k) {
        ASSERT_EQ(actual.samples[k], expected.samples[k]) << "sample " << k;
    }
    for (std::size_t i = 0; i < kObdSlotsPerBlock; ++i) EXPECT_EQ(bytesOf(actual.obd[i]), bytesOf(expected.obd[i])) << "slot " << i;
    EXPECT_EQ(actual.minimum, expected.minimum);
    EXPECT_EQ(actual.maximum, expected.maximum);
}

// --- Sample conversion ---------------------------------------------------------

TEST(PacketDecoder, ZeroPacketInEveryRangeWithAndWithoutX10) {
    struct Case {
        double voltsPerDivision;
        std::uint16_t stored;
    };
    // Reading 0 is v = -256. The four scales give 6400 - 256 = 6144, 6400 - 640 = 5760, 6400 -
    // 2560 = 3840 and 6400 - 6400 = 0; 1.0 V/div is stored like 0.2.
    const Case cases[] = {{0.2, 6144}, {0.5, 5760}, {2.0, 3840}, {5.0, 0}, {1.0, 6144}};
    for (const Case& c : cases) {
        for (bool x10 : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.voltsPerDivision << " V/div, x10 " << x10);
            PacketDecoder decoder;
            const SampleBlock block = decodeOne(decoder, Packet{}, uniformScaling(1, c.voltsPerDivision, x10));
            const auto expected = static_cast<std::uint16_t>(c.stored + (x10 ? 32768 : 0));
            for (std::uint16_t value : block.samples) ASSERT_EQ(value, expected);
            EXPECT_EQ(block.minimum[0], expected);
            EXPECT_EQ(block.maximum[0], expected);
            for (std::size_t i = 1; i < 8; ++i) {
                EXPECT_EQ(block.minimum[i], 65535);
                EXPECT_EQ(block.maximum[i], 0);
            }
            for (const ObdSlot& s : block.obd) EXPECT_EQ(bytesOf(s), slot(0));
        }
    }
}

TEST(PacketDecoder, ReadingsOf257InTheFourRanges) {
    // Upper bytes 0x80 and every lowest bit set: reading 257, v = 1.
    Packet packet{};
    for (std::size_t c = 0; c < logger::kChunksPerPacket; ++c) {
        for (std::size_t s = 0; s < 56; ++s) packet[c * 64 + s] = 0x80;
        // Seven bytes hold the 56 lowest bits. Byte 63 stays 0, so the chunk carries no character.
        for (std::size_t j = 0; j < 7; ++j) packet[c * 64 + 56 + j] = 0xFF;
    }
    PacketScaling scaling;
    scaling.channelCount = 4;
    scaling.rangeCode = {logger::kRangeCode02V, logger::kRangeCode05V, logger::kRangeCode2V, logger::kRangeCode5V};
    PacketDecoder decoder;
    const SampleBlock block = decodeOne(decoder, packet, scaling);
    // v = 1 in each range: 1, 2 + floor(0.5) = 2, 10 and 25 above 6400.
    const std::uint16_t expected[4] = {6401, 6402, 6410, 6425};
    for (std::size_t k = 0; k < logger::kSamplesPerPacket; ++k) ASSERT_EQ(block.samples[k], expected[k % 4]) << k;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(block.minimum[i], expected[i]);
        EXPECT_EQ(block.maximum[i], expected[i]);
    }
    EXPECT_EQ(block.minimum[4], 65535);
    EXPECT_EQ(block.maximum[7], 0);
}

TEST(PacketDecoder, HalfVoltRangeRoundsTheHalfTowardsMinusInfinity) {
    struct Case {
        std::uint16_t reading;
        std::uint16_t stored;
    };
    // Odd v shows the rounding: 253 is v = -3, so -6 + floor(-1.5) = -8 and 6392 is stored.
    // Readings 0 and 511 set the extremes checked at the end.
    const Case cases[] = {{255, 6397}, {257, 6402}, {256, 6400}, {253, 6392}, {0, 5760}, {511, 7037}};
    PacketDecoder decoder;
    const Packet packet = makePacket([&](std::size_t k) { return cases[k % std::size(cases)].reading; });
    const SampleBlock block = decodeOne(decoder, packet, uniformScaling(1, 0.5, false));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(block.samples[k], cases[k].stored) << "reading " << cases[k].reading;
    EXPECT_EQ(block.minimum[0], 5760);
    EXPECT_EQ(block.maximum[0], 7037);
}

TEST(PacketDecoder, TwoChannelsAlternateFromChannelZeroInEveryChunk) {
    // Channel 0 reads 300 (v = 44) at 0.2 V/div, channel 1 reads 200 (v = -56) at 2 V/div with x10.
    PacketDecoder decoder;
    const Packet packet = makePacket([](std::size_t k) { return std::uint16_t(k % 2 == 0 ? 300 : 200); });
    PacketScaling scaling;
    scaling.channelCount = 2;
    // Entries 2 and 3 differ from the first two, with x10 on, yet must have no effect while
    // channelCount is 2.
    scaling.rangeCode = {logger::kRangeCode02V, logger::kRangeCode2V, logger::kRangeCode5V, logger::kRangeCode5V};
    scaling.x10 = {false, true, true, true};
    const SampleBlock block = decodeOne(decoder, packet, scaling);
    for (std::size_t c = 0; c < logger::kChunksPerPacket; ++c) {
        for (std::size_t s = 0; s < 56; ++s) {
            const std::uint16_t expected = s % 2 == 0 ? 6444 : 32768 + 5840;
            ASSERT_EQ(block.samples[c * 56 + s], expected) << "chunk " << c << " sample " << s;
        }
    }
    EXPECT_EQ(block.minimum[0], 6444);
    EXPECT_EQ(block.maximum[1], 32768 + 5840);
    for (std::size_t i = 2; i < 8; ++i) {
        EXPECT_EQ(block.minimum[i], 65535);
        EXPECT_EQ(block.maximum[i], 0);
    }
}

TEST(PacketDecoder, MinimumAndMaximumCompareTheX10BitAsUnsigned) {
    // Channel 0 sweeps the whole range at 5 V/div with x10; channel 1 without.
    PacketDecoder decoder;
    // Dividing by 2 gives both channels of a pair the same reading, so each passes through all 512
    // values.
    const Packet packet = makePacket([](std::size_t k) { return std::uint16_t((k / 2) % 512); });
    PacketScaling scaling = uniformScaling(2, 5.0, false);
    scaling.x10[0] = true;
    const SampleBlock block = decodeOne(decoder, packet, scaling);
    EXPECT_EQ(block.minimum[0], 32768 + 0);
    // This is 45543. Taken as a signed 16-bit number it would be -19993, below a maximum that
    // starts from 0.
    EXPECT_EQ(block.maximum[0], 32768 + 6400 + 25 * 255);
    EXPECT_EQ(block.minimum[1], 0);
    EXPECT_EQ(block.maximum[1], 6400 + 25 * 255);
}

// --- Side channel ------------------------------------------------------------

TEST(PacketDecoder, LinesParseIntoSlotsByTheirFields) {
    struct Case {
        const char* line;
        SlotBytes expected;
    };
    // A first byte of 41 is not always the answer: in 41 6B 10 41 0C 1A F8 3D it belongs to the
    // header, and the expected PID is 0C, not 6B.
    const Case cases[] = {
        {"41 0C 1A F8\r\n", slot(0x0C, 0x1A, 0xF8, 0, 0)},
        {"41 05 7b\r\n", slot(0x05, 0x7B)},
        {"41 0c 1a f8\r", slot(0x0C, 0x1A, 0xF8)},  // either case, CR alone
        {"41 0D 3C 01 02 03 04\r\n", slot(0x0D, 0x3C, 0x01, 0x02, 0x03)},
        {"410C1AF8\r\n", slot(0x0C, 0x1A, 0xF8)},  // spaces off
        {" 41 0C\n", slot(0x0C)},
        {"41 0C 1A F8>", slot(0x0C, 0x1A, 0xF8)},  // the prompt ends the line
        {"7E8 04 41 0C 1A F8\r\n", slot(0x0C, 0x1A, 0xF8)},  // CAN 11-bit header and PCI byte
        {"7E8041 0C1AF8\r", slot(0)},  // groups of mixed sizes are no bytes
        {"7E804410C1AF8\r", slot(0x0C, 0x1A, 0xF8)},
        {"18 DA F1 10 04 41 0C 1A F8\r", slot(0x0C, 0x1A, 0xF8)},  // CAN 29-bit
        {"48 6B 10 41 0C 1A F8 22\r", slot(0x0C, 0x1A, 0xF8)},  // ISO 9141-2, checksum last
        {"41 6B 10 41 0C 1A F8 3D\r", slot(0x0C, 0x1A, 0xF8)},  // J1850 PWM, CRC last
        {"83 F1 11 41 0D 3C 0F\r", slot(0x0D, 0x3C)},  // ISO 14230
        {"04 41 0C 1A F8 00 00 00\r", slot(0x0C, 0x1A, 0xF8)},  // no auto formatting: PCI and padding
        {"41 1  2\n", slot(0)},  // single digits are no bytes
        {"41 xx 2A\r\n", slot(0)},
        {"41\n", slot(0)},
        {"SEARCHING...\r\n", slot(0)},
        {"7E8 41 0C\r\n", slot(0)},  // a header is followed by its PCI byte
        {"010C\r", slot(0)},  // the echo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new decoder for each line, since many cases repeat PID 0C without a prompt and would
        // count as second answers to one request.
        PacketDecoder decoder;
        const auto blocks = decodeText(decoder, c.line);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(bytesOf(blocks[0].obd[0]), c.expected);
        EXPECT_EQ(bytesOf(blocks[0].obd[1]), slot(0));
        EXPECT_EQ(decoder.pendingLineLength(), 0u);
    }
}

TEST(PacketDecoder, AnswerSplitAcrossPacketsLandsInTheSecondBlock) {
    PacketDecoder decoder;
    const auto first = decodeText(decoder, "41 0D");
    EXPECT_EQ(bytesOf(first[0].obd[0]), slot(0));
    // The zero bytes after the text add nothing to the pending line; its length is just the five
    // characters of 41 0D.
    EXPECT_EQ(decoder.pendingLineLength(), 5u);
    const auto second = decodeText(decoder, " 3C\r\n");
    EXPECT_EQ(bytesOf(second[0].obd[0]), slot(0x0D, 0x3C));
    EXPECT_EQ(bytesOf(second[0].obd[1]), slot(0));
    EXPECT_EQ(decoder.pendingLineLength(), 0u);
}

TEST(PacketDecoder, NineAnswersKeepTheFirstSevenAndTheLast) {
    std::string text;
    // The PIDs all differ, so no prompt is needed between the answers. Answer 8 lands in the last
    // slot and answer 9 replaces it.
    for (int i = 1; i <= 9; ++i) text += "41 0" + std::to_string(i) + "\n";  // 6 characters each
    ASSERT_LE(text.size(), logger::kChunksPerPacket);
    PacketDecoder decoder;
    const auto blocks = decodeText(decoder, text);
    ASSERT_EQ(blocks.size(), 1u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bytesOf(blocks[0].obd[i]), slot(i + 1)) << i;
    EXPECT_EQ(bytesOf(blocks[0].obd[7]), slot(9));
}

// Two control units answer a poll: the first answer of the request counts,
// told apart by header or, without headers, by coming first.
TEST(PacketDecoder, OnlyTheFirstUnitsAnswerOfARequestTakesASlot) {
    // In both texts the 99 follows 32 with the same PID and no prompt between, so it is dropped.
    // The 55 comes after the prompt and opens a new request.
    for (const char* text : {"7E8 03 41 0D 32\r7E9 03 41 0D 99\r\r>7E9 03 41 0D 55\r\r>",
                             "41 0D 32\r\n41 0D 99\r\n\r\n>41 0D 55\r\n\r\n>"}) {
        SCOPED_TRACE(text);
        PacketDecoder decoder;
        const auto blocks = decodeText(decoder, text);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(bytesOf(blocks[0].obd[0]), slot(0x0D, 0x32));
        EXPECT_EQ(bytesOf(blocks[0].obd[1]), slot(0x0D, 0x55));
        EXPECT_EQ(bytesOf(blocks[0].obd[2]), slot(0));
    }
}

TEST(PacketDecoder, AnswerWithPidZeroTakesNoSlot) {
    PacketDecoder decoder;
    // The first answer leaves BE 1F in slot 0 without using it up, and the 0C answer overwrites it
    // there. The last one goes to slot 1, whose data then holds 01, so only its PID is checked.
    const auto blocks = decodeText(decoder, "41 00 BE 1F\n41 0C 1A F8\n41 00 01\n");
    EXPECT_EQ(bytesOf(blocks[0].obd[0]), slot(0x0C, 0x1A, 0xF8));
    // The last answer stays where it was parsed, in a slot that counts as empty.
    EXPECT_EQ(blocks[0].obd[1].pid, 0);
    EXPECT_EQ(bytesOf(blocks[0].obd[2]), slot(0));
}

TEST(PacketDecoder, OverlongLineKeepsItsFirst255Characters) {
    // The digits "AB" sit at characters 258 and 259: beyond the buffer, so dropped.
    std::string longLine = "41 05 7B" + std::string(250, ' ') + "AB\n";
    ASSERT_EQ(longLine.size(), 261u);
    PacketDecoder decoder;
    const auto blocks = decodeText(decoder, longLine + "41 0C 1A F8\r\n");
    // 261 + 13 = 274 characters need five packets. The long line ends at character 260, inside the
    // fifth, so both answers appear in the last block.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(bytesOf(blocks[4].obd[0]), slot(0x05, 0x7B, 0, 0, 0));
    EXPECT_EQ(bytesOf(blocks[4].obd[1]), slot(0x0C, 0x1A, 0xF8));
    EXPECT_EQ(decoder.pendingLineLength(), 0u);

    // A much longer line of junk neither overruns the buffer nor leaves anything behind.
    const auto junk = decodeText(decoder, std::string(5000, 'x') + "\n41 0D 3C\n");
    EXPECT_EQ(bytesOf(junk.back().obd[0]), slot(0x0D, 0x3C));
}

// --- Against the reference ------------------------------------------------------

std::string randomSideText(std::mt19937& rng) {
    // These pieces keep to line forms the reference has rules for. The 29-bit CAN and checksummed
    // forms in the table above are not among them: the reference does not look for an answer
    // behind such headers.
    static const char* kPieces[] = {"41 ", "41 0C 1A F8\r\n", "41 0d 3c\r\n", "\n", "\r", " ", ">", "SEARCHING...\r\n",
                                    "41 00 ", "NO DATA\r\n", "41 1 2\n", "4", "1", "FF ", "zz", "41 05",
                                    "410C1AF8\r", "7E8 04 41 0C 1A F8\r", "7E9 03 41 0C 00\r", "03 41 0D 00 00 00 00 00\r"};
    std::string text;
    while (text.size() < logger::kChunksPerPacket) {
        // Picks 0 to 19 take a piece, 20 to 23 a zero byte and 24 to 27 any byte value, so broken
        // lines and gaps turn up often.
        const unsigned pick = rng() % 28;
        if (pick < std::size(kPieces)) {
            text += kPieces[pick];
        } else if (pick < 24) {
            text += '\0';
        } else {
            text += static_cast<char>(rng() % 256);
        }
    }
    // The cut can fall inside a line, which then runs on into the next packet's text.
    text.resize(logger::kChunksPerPacket);
    return text;
}

TEST(PacketDecoder, MatchesThePlainReferenceOnRandomPacketsInEveryModeAndRange) {
    // The fixed seed makes a failing round repeatable. Adding or removing a draw changes every
    // packet after it.
    std::mt19937 rng(20261218);
    const double choices[] = {0.2, 0.5, 2.0, 5.0, 1.0};
    for (int channels : {1, 2, 4, 8}) {
        // Both decoders live through all 120 rounds, so their carried-over lines and answered PIDs
        // are compared too. Renewing just one of them would make the two disagree.
        PacketDecoder decoder;
        ReferenceDecoder reference;
        for (int round = 0; round < 120; ++round) {
            SCOPED_TRACE(testing::Message() << channels << " channels, round " << round);
            ReferenceChannel views[8];
            PacketScaling scaling;
            scaling.channelCount = channels;
            for (int i = 0; i < 8; ++i) {
                // The first rounds walk every range on every channel; later ones mix at random.
                const double vpd = round < 10 ? choices[(round + i) % 5] : choices[rng() % 5];
                views[i] = {vpd, static_cast<int>(rng() % 2)};
                scaling.rangeCode[i] = logger::rangeCodeOf(vpd);
                scaling.x10[i] = views[i].x10 != 0;
            }
            Packet packet;
            for (auto& byte : packet) byte = static_cast<std::uint8_t>(rng());
            if (round % 3 == 0) {  // extremes: all readings 0 or 511 somewhere
                // Only upper bytes are set here, each in a randomly picked chunk. The lowest bit
                // stays random, so the readings become 0 or 1, or else 510 or 511.
                for (std::size_t k = 0; k < 56; ++k) packet[64 * (rng() % 64) + k] = round % 2 ? 0xFF : 0;
            }
            // Must follow the random fill, which also wrote the side-channel bytes.
            test::setSideText(packet, randomSideText(rng));
            const SampleBlock expected = reference.decode(packet, channels, views);
            SampleBlock actual;  // filled with junk: the decoder must write every field
            actual.samples.fill(0xA5A5);
            actual.obd.fill(ObdSlot{0xA5, {0xA5, 0xA5, 0xA5, 0xA5}});
            actual.minimum.fill(0xA5A5);
            actual.maximum.fill(0xA5A5);
            decoder.decode(packet, scaling, actual);
            expectSameBlock(actual, expected);
            // A fatal failure in expectSameBlock does not end this test by itself; without this
            // check the remaining rounds would go on.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace kvx
