/*
 * Turns a reference trace into the bytes of its file and back. Encoding sizes the buffer once and
 * fills it at fixed offsets, the checksum last. Decoding checks the bytes first and builds a trace
 * only from those that pass, so the two must change together.
 */
#include "graph/ReferenceFile.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace kvx::referencefile {

namespace {

constexpr std::uint8_t kMagic[6] = {'K', 'V', 'X', 'R', 'E', 'F'};
constexpr std::uint8_t kTriggeredFlag = 0x01;

std::uint32_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
}

}  // namespace

std::vector<std::uint8_t> encode(const ReferenceTrace& trace) {
    const std::size_t nameBytes = std::min(trace.name.size(), ReferenceTrace::kMaxNameBytes);
    // Header, name, two bytes a sample and the checksum: a 3-byte name and 100 samples make 24 + 3
    // + 200 + 4 = 231 bytes.
    std::vector<std::uint8_t> out(kHeaderBytes + nameBytes + 2 * trace.samples.size() + 4);
    std::uint8_t* p = out.data();
    std::memcpy(p, kMagic, sizeof kMagic);
    le::putU16(p + 6, kVersion);
    p[8] = trace.channel;
    p[9] = trace.triggered ? kTriggeredFlag : 0;
    le::putU16(p + 10, static_cast<std::uint16_t>(nameBytes));
    le::putU32(p + 12, trace.samplePeriodUs);
    le::putU32(p + 16, trace.triggerUs);
    le::putU32(p + 20, static_cast<std::uint32_t>(trace.samples.size()));
    std::memcpy(p + kHeaderBytes, trace.name.data(), nameBytes);
    std::uint8_t* samples = p + kHeaderBytes + nameBytes;
    for (std::size_t i = 0; i < trace.samples.size(); ++i) le::putU16(samples + 2 * i, trace.samples[i]);
    const std::size_t body = out.size() - 4;
    // Has to come after all other fields, since it covers every byte before it.
    le::putU32(p + body, fnv1a(std::span(out.data(), body)));
    return out;
}

std::optional<ReferenceTrace> decode(std::span<const std::uint8_t> bytes) {
    // The fixed fields below are read without further bounds checks, so the header and checksum
    // must be there.
    if (bytes.size() < kHeaderBytes + 4) return std::nullopt;
    const std::uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0 || le::getU16(p + 6) != kVersion) return std::nullopt;
    // An unknown flag refuses the file rather than being dropped.
    if ((p[9] & ~kTriggeredFlag) != 0) return std::nullopt;
    const std::size_t nameBytes = le::getU16(p + 10);
    const std::size_t count = le::getU32(p + 20);
    // Both limits come before the size sum, which keeps that sum small and the allocation below
    // bounded.
    if (nameBytes > ReferenceTrace::kMaxNameBytes || count == 0 || count > ReferenceTrace::kMaxSamples)
        return std::nullopt;
    // An exact match: trailing bytes are refused as well as missing ones.
    if (bytes.size() != kHeaderBytes + nameBytes + 2 * count + 4) return std::nullopt;
    const std::size_t body = bytes.size() - 4;
    if (le::getU32(p + body) != fnv1a(bytes.first(body))) return std::nullopt;

    ReferenceTrace trace;
    trace.channel = p[8];
    trace.triggered = (p[9] & kTriggeredFlag) != 0;
    trace.samplePeriodUs = le::getU32(p + 12);
    trace.triggerUs = le::getU32(p + 16);
    trace.name.assign(reinterpret_cast<const char*>(p + kHeaderBytes), nameBytes);
    trace.samples.resize(count);
    const std::uint8_t* samples = p + kHeaderBytes + nameBytes;
    for (std::size_t i = 0; i < count; ++i) trace.samples[i] = le::getU16(samples + 2 * i);
    // The channel, sample period and trigger time were copied unchecked; the trace's own test has
    // the last word.
    if (!trace.valid()) return std::nullopt;
    return trace;
}

}  // namespace kvx::referencefile
