#include "recording/SampleBlockImage.h"

#include "platform/LittleEndian.h"

namespace kvx {
namespace {
constexpr std::size_t kObdAt = 7168;
constexpr std::size_t kMinimumAt = 7208;
constexpr std::size_t kMaximumAt = 7224;
static_assert(kObdAt == logger::kSamplesPerPacket * 2);
static_assert(kMinimumAt == kObdAt + kObdSlotsPerBlock * kObdSlotBytes);
static_assert(kMaximumAt + logger::kMaxChannels * 2 == kSampleBlockBytes);
}  // namespace

void encodeSampleBlock(const SampleBlock& block, std::span<std::uint8_t, kSampleBlockBytes> out) {
    std::uint8_t* p = out.data();
    for (std::size_t k = 0; k < block.samples.size(); ++k) le::putU16(p + 2 * k, block.samples[k]);
    std::uint8_t* slot = p + kObdAt;
    for (const ObdSlot& answer : block.obd) {
        slot[0] = answer.pid;
        for (std::size_t b = 0; b < answer.data.size(); ++b) slot[1 + b] = answer.data[b];
        slot += kObdSlotBytes;
    }
    for (std::size_t c = 0; c < block.minimum.size(); ++c) {
        le::putU16(p + kMinimumAt + 2 * c, block.minimum[c]);
        le::putU16(p + kMaximumAt + 2 * c, block.maximum[c]);
    }
}

void decodeSampleBlock(std::span<const std::uint8_t, kSampleBlockBytes> in, SampleBlock& block) {
    const std::uint8_t* p = in.data();
    for (std::size_t k = 0; k < block.samples.size(); ++k) block.samples[k] = le::getU16(p + 2 * k);
    const std::uint8_t* slot = p + kObdAt;
    for (ObdSlot& answer : block.obd) {
        answer.pid = slot[0];
        for (std::size_t b = 0; b < answer.data.size(); ++b) answer.data[b] = slot[1 + b];
        slot += kObdSlotBytes;
    }
    for (std::size_t c = 0; c < block.minimum.size(); ++c) {
        block.minimum[c] = le::getU16(p + kMinimumAt + 2 * c);
        block.maximum[c] = le::getU16(p + kMaximumAt + 2 * c);
    }
}

}  // namespace kvx
