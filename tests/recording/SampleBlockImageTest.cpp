/*
 * Pins the byte layout of an encoded sample block, first with single fields at literal offsets,
 * then by decoding and re-encoding hand-built pattern blocks.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "RecordingTestFiles.h"
#include "recording/SampleBlockImage.h"

namespace kvx {
namespace {

TEST(SampleBlockImage, FieldsSitAtTheirOffsetsLittleEndian) {
    SampleBlock b{};
    b.samples[0] = 0x1234;
    b.samples[3583] = 0x8001;
    b.obd[0] = ObdSlot{0x0C, {0x1A, 0xF8, 0, 0}};
    b.obd[7] = ObdSlot{0x05, {0x7B, 1, 2, 3}};
    b.minimum[0] = 0xFFFF;
    b.minimum[7] = 0x0102;
    b.maximum[0] = 0x0304;
    b.maximum[7] = 0x8A8B;
    std::array<std::uint8_t, kSampleBlockBytes> image{};
    encodeSampleBlock(b, image);
    // Samples take 2 bytes, so sample 3583 sits at 7166. Slots start at 7168 and take 5 bytes,
    // which puts slot 7 at 7168 + 35 = 7203. The minimums follow at 7208 and the maximums at 7224.
    const std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> expected = {
        {0, {0x34, 0x12}},
        {7166, {0x01, 0x80}},
        {7168, {0x0C, 0x1A, 0xF8, 0x00, 0x00}},
        {7203, {0x05, 0x7B, 0x01, 0x02, 0x03}},
        {7208, {0xFF, 0xFF}},
        {7222, {0x02, 0x01}},
        {7224, {0x04, 0x03}},
        {7238, {0x8B, 0x8A}},
    };
    for (const auto& [at, bytes] : expected)
        for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(image[at + i], bytes[i]) << "offset " << at + i;
}

TEST(SampleBlockImage, DecodesWhatWasBuiltByHand) {
    // For block 19999 the sample formula exceeds 16 bits, so wrapped values are covered too.
    for (std::uint64_t index : {0u, 1u, 77u, 19999u}) {
        const std::vector<std::uint8_t> bytes = test::patternBlockBytes(index);
        SampleBlock b{};
        decodeSampleBlock(std::span<const std::uint8_t, kSampleBlockBytes>(bytes.data(), kSampleBlockBytes), b);
        EXPECT_TRUE(test::sameBlock(b, test::patternBlock(index))) << index;
        // Encoding again and comparing with the hand-built bytes catches an encoder and decoder
        // that merely agree with each other.
        std::array<std::uint8_t, kSampleBlockBytes> again{};
        encodeSampleBlock(b, again);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin())) << index;
    }
}

}  // namespace
}  // namespace kvx
