#include "recording/SampleBlockImage.h"

#include <bit>
#include <cstring>

#include "platform/LittleEndian.h"

namespace kvx {
namespace {

// An array of little-endian u16 fields. On a little-endian host the image of
// the array is the array itself, so it moves as one copy (the sample words are
// 99% of a block, and reading a file must keep up with the file system); on
// any other host every word goes through the helpers.
void getU16Array(const std::uint8_t* in, std::uint16_t* out, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, n * sizeof(std::uint16_t));
    } else {
        for (std::size_t k = 0; k < n; ++k) out[k] = le::getU16(in + 2 * k);
    }
}

void putU16Array(const std::uint16_t* in, std::uint8_t* out, std::size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, n * sizeof(std::uint16_t));
    } else {
        for (std::size_t k = 0; k < n; ++k) le::putU16(out + 2 * k, in[k]);
    }
}

constexpr std::size_t kObdAt = 7168;
constexpr std::size_t kMinimumAt = 7208;
constexpr std::size_t kMaximumAt = 7224;
static_assert(kObdAt == logger::kSamplesPerPacket * 2);
static_assert(kMinimumAt == kObdAt + kObdSlotsPerBlock * kObdSlotBytes);
static_assert(kMaximumAt + logger::kMaxChannels * 2 == kSampleBlockBytes);
}  // namespace

void encodeSampleBlock(const SampleBlock& block, std::span<std::uint8_t, kSampleBlockBytes> out) {
    std::uint8_t* p = out.data();
    putU16Array(block.samples.data(), p, block.samples.size());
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
    getU16Array(p, block.samples.data(), block.samples.size());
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
