/*
 * Converts a math channel's definition to and from the value of its trailer record. A block of
 * fixed fields comes first, then name and unit, each behind a length byte. The reader checks the
 * whole record before it builds a MathChannel, and tells a broken record from an intact one it
 * cannot use.
 */
#include "recording/RecordingTrailerMath.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/LittleEndian.h"

namespace kvx {
namespace {

// Four single bytes, the u32 colour and two f64: 4 + 4 + 16.
constexpr std::size_t kFixedBytes = 24;
constexpr std::size_t kNameMaxBytes = kChannelShortNameBytes - 1;
constexpr std::size_t kUnitMaxBytes = kProbeUnitBytes;

void putText(std::vector<std::uint8_t>& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The text of `length` bytes at `at` that fits `room` and holds no NUL; false otherwise.
bool takeText(std::span<const std::uint8_t> in, std::size_t& at, std::size_t room, std::string_view& text) {
    // A missing length byte is a failure, while a length of 0 gives an empty text. The view points
    // into `in` and is valid only as long as those bytes are.
    if (at >= in.size()) return false;
    const std::size_t length = in[at++];
    if (length > room || in.size() - at < length) return false;
    const std::span<const std::uint8_t> bytes = in.subspan(at, length);
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end()) return false;
    text = std::string_view(reinterpret_cast<const char*>(bytes.data()), length);
    at += length;
    return true;
}

}  // namespace

std::vector<std::uint8_t> mathRecordImage(const MathChannel& math) {
    std::vector<std::uint8_t> out(kFixedBytes);
    out[0] = math.enabled ? 1 : 0;
    out[1] = static_cast<std::uint8_t>(math.operation);
    out[2] = math.sourceA;
    out[3] = math.sourceB;
    le::putU32(out.data() + 4, math.colour);
    le::putF64(out.data() + 8, math.unitsPerDiv);
    le::putF64(out.data() + 16, math.zeroDivisions);
    putText(out, math.nameText());
    putText(out, math.ownUnitText());
    return out;
}

MathRecordStatus readMathRecord(std::span<const std::uint8_t> in, MathChannel& out) {
    if (in.size() < kFixedBytes) return MathRecordStatus::damaged;
    const double unitsPerDiv = le::getF64(in.data() + 8);
    const double zeroDivisions = le::getF64(in.data() + 16);
    std::size_t at = kFixedBytes;
    std::string_view name;
    std::string_view unit;
    // The order matters: the unit starts where the name ended, and `at` must then stand exactly at
    // the end. Two empty texts make the shortest valid record, 24 + 1 + 1 = 26 bytes.
    if (!takeText(in, at, kNameMaxBytes, name) || !takeText(in, at, kUnitMaxBytes, unit) || at != in.size() ||
        !std::isfinite(unitsPerDiv) || unitsPerDiv <= 0.0 || !std::isfinite(zeroDivisions))
        return MathRecordStatus::damaged;
    // Comes after the damage checks, so a record with an unknown operation and a bad length counts
    // as damaged. Operation and sources are checked here before the cast and before they are
    // stored as channel indices.
    if (in[1] >= kMathOperationCount || in[2] >= logger::kMaxChannels || in[3] >= logger::kMaxChannels)
        return MathRecordStatus::unknown;
    MathChannel math;
    math.enabled = (in[0] & 1) != 0;
    math.operation = static_cast<MathOperation>(in[1]);
    math.sourceA = in[2];
    math.sourceB = in[3];
    math.colour = le::getU32(in.data() + 4);
    math.unitsPerDiv = unitsPerDiv;
    math.zeroDivisions = zeroDivisions;
    math.setName(name);
    math.setOwnUnit(unit);
    out = math;
    return MathRecordStatus::read;
}

}  // namespace kvx
