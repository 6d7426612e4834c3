/*
 * Checks the stored byte image of a channel's view record, the volts-per-division steps, the time
 * base table and the values a new graph view state starts with. The image tests rest on a pair of
 * helpers: one builds a record through its fields, the other builds the same record as raw bytes,
 * so writing and reading are each compared with an independent result. Both helpers must be
 * changed together when a field or offset changes. The remaining tests cover what reading does
 * with unusable numbers and unterminated texts, and where the scale and time base steps stop.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "types/ChannelView.h"
#include "graph/GraphViewState.h"
#include "graph/TimeBaseTable.h"
#include "types/VoltsPerDivision.h"

namespace kvx {
namespace {

using Image = std::array<std::uint8_t, kChannelViewBytes>;

// Stores the lowest `bytes` bytes of the value, least significant first. The index is not checked,
// so the caller must keep at + bytes within the image.
void putLe(Image& image, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Every numeric field gets a value other than zero, so a field that is skipped or stored in the
// wrong place changes the image.
ChannelView sampleRecord() {
    ChannelView v;
    v.setComment("Lambda szonda");
    v.setShortName("LAM");
    v.colour = rgbColour(0x12, 0x34, 0x56);
    v.visible = 1;
    v.x10 = 1;
    v.zeroY = -3;
    v.offset = -1.25;
    v.spare = 3.3;
    v.voltsPerDiv = 0.5;
    return v;
}

// The same record assembled byte by byte from the documented offsets.
Image sampleImage() {
    // Starting from zeros supplies the terminators and the unused tails of both texts, and byte 55
    // after the three colour bytes, which stays zero.
    Image image{};
    std::memcpy(image.data(), "Lambda szonda", 13);
    std::memcpy(image.data() + 41, "LAM", 3);
    image[52] = 0x12;
    image[53] = 0x34;
    image[54] = 0x56;
    image[56] = 1;
    putLe(image, 57, 1, 4);
    // -3 as a 32-bit two's complement number.
    putLe(image, 61, 0xFFFFFFFDu, 4);
    putLe(image, 65, std::bit_cast<std::uint64_t>(-1.25), 8);
    putLe(image, 73, std::bit_cast<std::uint64_t>(3.3), 8);
    putLe(image, 81, std::bit_cast<std::uint64_t>(0.5), 8);
    return image;
}

TEST(ChannelViewImage, WritesEveryFieldAtItsOffset) {
    Image written{};
    writeChannelView(sampleRecord(), written);
    EXPECT_EQ(written, sampleImage());
}

TEST(ChannelViewImage, ReadsBackWhatWasWritten) {
    const Image image = sampleImage();
    EXPECT_EQ(readChannelView(image), sampleRecord());
}

TEST(ChannelViewImage, BlockHoldsTheEightRecordsInChannelOrder) {
    ChannelViews views{};
    for (std::size_t k = 0; k < views.size(); ++k) {
        views[k] = sampleRecord();
        // A different zero line in each record, 100 to 107, makes records that are swapped or
        // written twice show up.
        views[k].zeroY = static_cast<int>(100 + k);
    }
    std::array<std::uint8_t, kChannelViewBlockBytes> block{};
    writeChannelViews(views, block);
    for (std::size_t k = 0; k < views.size(); ++k) {
        Image expected = sampleImage();
        // Bytes 61 to 64 are the zero line, the one field in which the records differ.
        putLe(expected, 61, 100 + k, 4);
        EXPECT_EQ(0, std::memcmp(block.data() + k * kChannelViewBytes, expected.data(), kChannelViewBytes)) << k;
    }
    ChannelViews back{};
    readChannelViews(block, back);
    EXPECT_EQ(back, views);
}

TEST(ChannelViewImage, AllZeroBlockIsTheStartState) {
    GraphViewState state;
    std::array<std::uint8_t, kChannelViewBlockBytes> block;
    // A non-zero fill shows any byte the writer leaves untouched. Every byte must become zero, so
    // in the start state even the volts per division are stored as 0.0.
    block.fill(0xAA);
    writeChannelViews(state.channels, block);
    for (std::uint8_t b : block) ASSERT_EQ(b, 0);
}

TEST(ChannelViewImage, TextsAreCutToTheirFields) {
    ChannelView v;
    // Of 60 letters 40 are kept, which leaves one byte of the 41-byte field for the terminator;
    // the short name keeps 10 of its 11 bytes in the same way.
    v.setComment(std::string(60, 'x'));
    v.setShortName("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(v.commentText().size(), 40u);
    EXPECT_EQ(v.shortNameText(), "ABCDEFGHIJ");
    v.setShortName("CH1");
    EXPECT_EQ(v.shortNameText(), "CH1");  // the old longer text is gone
    EXPECT_EQ(v.shortName[3], '\0');
}

TEST(ChannelViewImage, UnterminatedTextsFromAFileAreCut) {
    Image image = sampleImage();
    // Both fields are filled to their last byte, with no terminator. Reading must stop at 40 and
    // 10 characters instead of running on into the next field.
    std::memset(image.data(), 'c', 41);
    std::memset(image.data() + 41, 'n', 11);
    const ChannelView v = readChannelView(image);
    EXPECT_EQ(v.commentText(), std::string(40, 'c'));
    EXPECT_EQ(v.shortNameText(), std::string(10, 'n'));
}

TEST(ChannelViewImage, UnusableNumbersFromAFileAreMadeSafe) {
    struct Case {
        double voltsPerDiv;
        double expected;
    };
    // Zero, negative and non-finite scales become 2.0. Other values go to a nearby range, 0.21 to
    // 0.2 and 1.9 to 2.0, and 1e9 ends at the largest, 5.0.
    const Case cases[] = {
        {0.0, 2.0},  {-5.0, 2.0}, {std::numeric_limits<double>::quiet_NaN(), 2.0},
        {std::numeric_limits<double>::infinity(), 2.0}, {0.21, 0.2}, {1.9, 2.0}, {1e9, 5.0}, {5.0, 5.0},
    };
    for (const Case& c : cases) {
        Image image = sampleImage();
        putLe(image, 81, std::bit_cast<std::uint64_t>(c.voltsPerDiv), 8);
        // An infinite offset and a NaN in the spare field must both be read as 0.0, whatever the
        // scale is.
        putLe(image, 65, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()), 8);
        putLe(image, 73, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN()), 8);
        const ChannelView v = readChannelView(image);
        EXPECT_EQ(v.voltsPerDiv, c.expected) << c.voltsPerDiv;
        EXPECT_EQ(v.offset, 0.0);
        EXPECT_EQ(v.spare, 0.0);
    }
}

// The ranges are 0.2, 0.5, 2.0 and 5.0; a step beyond either end returns the same value.
TEST(VoltsPerDivision, ScaleButtonsStepThroughTheRangesAndStopAtTheEnds) {
    EXPECT_EQ(raisedVoltsPerDiv(0.2), 0.5);
    EXPECT_EQ(raisedVoltsPerDiv(0.5), 2.0);
    EXPECT_EQ(raisedVoltsPerDiv(2.0), 5.0);
    EXPECT_EQ(raisedVoltsPerDiv(5.0), 5.0);
    EXPECT_EQ(loweredVoltsPerDiv(5.0), 2.0);
    EXPECT_EQ(loweredVoltsPerDiv(2.0), 0.5);
    EXPECT_EQ(loweredVoltsPerDiv(0.5), 0.2);
    EXPECT_EQ(loweredVoltsPerDiv(0.2), 0.2);
}

TEST(TimeBase, SetterClampsToTheSelectableSteps) {
    struct Case {
        int requested;
        int index;
        std::string_view label;
        std::uint32_t usPerDiv;
    };
    // Selectable indexes run from 0 to 15, although the table goes on to 18: a request for 16 or
    // 18 gives 15, and -1000 gives 0.
    const Case cases[] = {
        {-1, 0, "100 µs/div", 100},          {0, 0, "100 µs/div", 100},          {4, 4, "2,5 ms/div", 2500},
        {6, 6, " 10 ms/div", 10000},         {15, 15, " 10 s/div", 10000000},    {16, 15, " 10 s/div", 10000000},
        {18, 15, " 10 s/div", 10000000},     {-1000, 0, "100 µs/div", 100},
    };
    for (const Case& c : cases) {
        GraphViewState state;
        state.storeTimeBaseIndex(c.requested);
        EXPECT_EQ(state.timeBaseIndex(), c.index) << c.requested;
        EXPECT_EQ(kTimeBaseTable[static_cast<std::size_t>(state.timeBaseIndex())].text(), c.label);
        EXPECT_EQ(state.usPerDivision(), c.usPerDiv);
        // The time track keeps its own copy of the time per division, which must follow each
        // change of the index.
        EXPECT_EQ(state.timeTrack.snapshot().usPerDiv, c.usPerDiv);
    }
}

TEST(TimeBase, TableHoldsNineteenStepsWithTheirLabels) {
    EXPECT_EQ(kTimeBaseTable.size(), 19u);
    EXPECT_EQ(kTimeBaseTable[18].text(), "100 s/div");
    EXPECT_EQ(kTimeBaseTable[18].usPerDiv, 100'000'000u);
    EXPECT_EQ(kTimeBaseTable[12].text(), "  1 s/div");
    // Each step must be longer than the one before it, so that raising the index always means more
    // time per division.
    for (std::size_t i = 1; i < kTimeBaseTable.size(); ++i)
        EXPECT_GT(kTimeBaseTable[i].usPerDiv, kTimeBaseTable[i - 1].usPerDiv);
}

TEST(GraphViewStateStart, HoldsTheStartValues) {
    GraphViewState state;
    // Index 6 is the 10 ms step, which has to agree with the 10,000 µs per division of the time
    // track below.
    EXPECT_EQ(state.timeBaseIndex(), 6);
    EXPECT_EQ(state.selectedChannel, 0);
    EXPECT_EQ(state.cursorAX, 400);
    EXPECT_EQ(state.cursorBX, 500);
    EXPECT_EQ(state.cursorAY, 300);
    EXPECT_EQ(state.cursorBY, 400);
    EXPECT_EQ(state.triggerTimeUs, 0);
    EXPECT_FALSE(state.dotsOnly);
    EXPECT_EQ(state.trigger, TriggerSettings{});
    EXPECT_EQ(state.trigger.rawLevel, 6400);
    const CTimeTrack::Snapshot track = state.timeTrack.snapshot();
    EXPECT_EQ(track.position, 0u);
    EXPECT_EQ(track.axisLength, 117'440'512u);
    EXPECT_EQ(track.dataExtent, 0u);
    EXPECT_EQ(track.usPerDiv, 10'000u);
}

}  // namespace
}  // namespace kvx
