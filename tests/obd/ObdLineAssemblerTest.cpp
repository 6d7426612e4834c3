/*
 * Feeds the line assembler packets or plain text and compares the sink's calls, in their exact
 * order, with a written list. A packet loses its two leading bytes, goes to the sink as raw text
 * and is then cut into lines and prompts; plain text takes the same cutting without the raw call.
 * An unfinished line and a carriage return still awaiting its line feed carry over from one packet
 * to the next, so the packets of one stream must go to the same assembler until a reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "obd/ObdLineAssembler.h"

namespace kvx {
namespace {

// Records the sink calls as one readable list: "raw:...", "prompt", "line:...".
struct RecordingSink final : ObdLineSink {
    std::vector<std::string> calls;
    void rawText(const char* text, std::size_t length) override {
        // The sink may use the text as a C string: a NUL has to stand right behind the counted
        // characters, also when a line was cut at the maximum.
        EXPECT_EQ(text[length], '\0');
        calls.push_back("raw:" + std::string(text, length));
    }
    void prompt() override { calls.push_back("prompt"); }
    void line(const char* text, std::size_t length) override {
        EXPECT_EQ(text[length], '\0');
        calls.push_back("line:" + std::string(text, length));
    }
};

// Puts two bytes before the text, which the assembler skips; an empty text therefore still gives a
// valid packet and an empty raw call.
std::vector<std::uint8_t> packet(std::string_view text) {
    std::vector<std::uint8_t> p = {0x4F, 0x00};
    p.insert(p.end(), text.begin(), text.end());
    return p;
}

using Calls = std::vector<std::string>;

struct TextCase {
    const char* name;
    std::vector<std::string> chunks;  // each fed as its own packet
    Calls expected;
};

TEST(ObdLineAssembler, CutsPacketsIntoLinesAndPrompts) {
    // A carriage return ends the line at once and is delivered as CR LF; a line feed right after
    // it is swallowed, even from the next packet. A line feed without one ends the line as it is.
    // A prompt first closes an unfinished line with CR LF, but adds no empty line when nothing is
    // pending.
    const TextCase cases[] = {
        {"one line", {"41 0C 1A F8\r\n"}, {"raw:41 0C 1A F8\r\n", "line:41 0C 1A F8\r\n"}},
        {"line then prompt", {"OK\r\n\r\n>"}, {"raw:OK\r\n\r\n>", "line:OK\r\n", "line:\r\n", "prompt"}},
        {"split over packets", {"41 0", "C 1A", " F8\r", "\n"},
         {"raw:41 0", "raw:C 1A", "raw: F8\r", "line:41 0C 1A F8\r\n", "raw:\n"}},
        {"prompt ends the unfinished line", {"SEARCH>", "OK\r\n"},
         {"raw:SEARCH>", "line:SEARCH\r\n", "prompt", "raw:OK\r\n", "line:OK\r\n"}},
        {"carriage returns alone (ATL0)", {"41 00 BE 3E\r\r>"}, {"raw:41 00 BE 3E\r\r>", "line:41 00 BE 3E\r\n", "line:\r\n", "prompt"}},
        {"echo and answer on one LF line", {"0100\r41 00 BE 3E\r\n\r\n>"},
         {"raw:0100\r41 00 BE 3E\r\n\r\n>", "line:0100\r\n", "line:41 00 BE 3E\r\n", "line:\r\n", "prompt"}},
        {"CR LF split between packets is one end", {"OK\r", "\n\r", "\n>"},
         {"raw:OK\r", "line:OK\r\n", "raw:\n\r", "line:\r\n", "raw:\n>", "prompt"}},
        {"line feeds alone", {"OK\n\n>"}, {"raw:OK\n\n>", "line:OK\n", "line:\n", "prompt"}},
        {"banner of a reset", {"\r\rELM327 v1.5\r\r>"},
         {"raw:\r\rELM327 v1.5\r\r>", "line:\r\n", "line:\r\n", "line:ELM327 v1.5\r\n", "line:\r\n", "prompt"}},
        {"prompt alone", {">"}, {"raw:>", "prompt"}},
        {"two-byte packet", {""}, {"raw:"}},
        {"bare line feed", {"\n"}, {"raw:\n", "line:\n"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ObdLineAssembler assembler(sink);
        for (const std::string& chunk : c.chunks) {
            const auto p = packet(chunk);
            assembler.feedPacket(p.data(), p.size());
        }
        EXPECT_EQ(sink.calls, c.expected);
    }
}

TEST(ObdLineAssembler, PacketsShorterThanTheHeaderAreIgnored) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    const std::uint8_t bytes[] = {'4', '1'};
    assembler.feedPacket(bytes, 0);
    assembler.feedPacket(bytes, 1);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(assembler.pendingLength(), 0u);
}

TEST(ObdLineAssembler, CountBeyondThePacketIsCut) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    // The header bytes are x too, so 62 characters show the limit: at most 64 bytes of a packet
    // count, two of them header. Without a line end no line follows.
    std::vector<std::uint8_t> p(100, 'x');
    assembler.feedPacket(p.data(), p.size());
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0], "raw:" + std::string(62, 'x'));
}

TEST(ObdLineAssembler, LongestLineIsDeliveredWhole) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    // The line feed is the kMaxLine-th character, so the limit includes the line end.
    const std::string line = std::string(ObdLineAssembler::kMaxLine - 1, 'a') + "\n";
    assembler.feedText(line.data(), line.size());
    EXPECT_EQ(sink.calls, Calls{"line:" + line});
}

TEST(ObdLineAssembler, OverlongLineIsCutAndItsRestDropped) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    const std::string head(ObdLineAssembler::kMaxLine, 'a');
    // The cut line arrives without a line end. The b's and their CR LF vanish together, leaving no
    // empty line before OK.
    const std::string text = head + "bbbb\r\nOK\r\n";
    assembler.feedText(text.data(), text.size());
    EXPECT_EQ(sink.calls, (Calls{"line:" + head, "line:OK\r\n"}));
}

TEST(ObdLineAssembler, OverlongLineEndingRightAfterTheCut) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    const std::string head(ObdLineAssembler::kMaxLine, 'a');
    // The line feed belongs to the line already delivered, so it must not appear as an empty one.
    const std::string text = head + "\nOK\r\n";
    assembler.feedText(text.data(), text.size());
    EXPECT_EQ(sink.calls, (Calls{"line:" + head, "line:OK\r\n"}));
}

TEST(ObdLineAssembler, PromptInsideTheDroppedRestStillCounts) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    const std::string head(ObdLineAssembler::kMaxLine, 'a');
    // The prompt also ends the dropping; otherwise OK would be lost with the rest.
    const std::string text = head + "bb>OK\r\n";
    assembler.feedText(text.data(), text.size());
    EXPECT_EQ(sink.calls, (Calls{"line:" + head, "prompt", "line:OK\r\n"}));
}

TEST(ObdLineAssembler, ResetForgetsTheUnfinishedLine) {
    RecordingSink sink;
    ObdLineAssembler assembler(sink);
    // Without the reset the next line would read 41 0COK.
    assembler.feedText("41 0C", 5);
    EXPECT_EQ(assembler.pendingLength(), 5u);
    assembler.reset();
    assembler.feedText("OK\r\n", 4);
    EXPECT_EQ(sink.calls, Calls{"line:OK\r\n"});
}

}  // namespace
}  // namespace kvx
