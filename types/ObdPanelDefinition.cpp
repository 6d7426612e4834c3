#include "types/ObdPanelDefinition.h"

#include <cmath>
#include <cstring>

#include "platform/LittleEndian.h"

namespace kvx {
namespace {

constexpr std::size_t kPidAt = 0;
constexpr std::size_t kValueIndexAt = 1;
constexpr std::size_t kShortNameAt = 2;
constexpr std::size_t kDescriptionAt = kShortNameAt + ObdPanelDefinition::kShortNameBytes;  // 23
constexpr std::size_t kUpperEndAt = kDescriptionAt + ObdPanelDefinition::kDescriptionBytes;  // 84
constexpr std::size_t kLowerEndAt = kUpperEndAt + 8;                                         // 92
constexpr std::size_t kUnitAt = kLowerEndAt + 8;                                             // 100
static_assert(kDescriptionAt == 23 && kUpperEndAt == 84 && kLowerEndAt == 92 && kUnitAt == 100);
static_assert(kUnitAt + ObdPanelDefinition::kUnitBytes == ObdPanelDefinition::kBytes);

}  // namespace

void ObdPanelDefinition::reset() {
    pid = 0;
    valueIndex = 0;
    setObdText(shortName, "OBD");
    setObdText(description, "OBD");
    upperEnd = kResetUpperEnd;
    lowerEnd = kResetLowerEnd;
    unit.fill('\0');
}

void ObdPanelDefinition::readFrom(const std::uint8_t* image) {
    pid = image[kPidAt];
    valueIndex = image[kValueIndexAt];
    std::memcpy(shortName.data(), image + kShortNameAt, kShortNameBytes);
    std::memcpy(description.data(), image + kDescriptionAt, kDescriptionBytes);
    upperEnd = le::getF64(image + kUpperEndAt);
    lowerEnd = le::getF64(image + kLowerEndAt);
    std::memcpy(unit.data(), image + kUnitAt, kUnitBytes);
    // Bytes from a file that would break the program are made safe: every text
    // ends in a NUL, and a range end that is not a finite number takes its
    // reset value. A valid record comes back as it was written.
    shortName.back() = '\0';
    description.back() = '\0';
    unit.back() = '\0';
    if (!std::isfinite(upperEnd)) upperEnd = kResetUpperEnd;
    if (!std::isfinite(lowerEnd)) lowerEnd = kResetLowerEnd;
}

void ObdPanelDefinition::writeTo(std::uint8_t* image) const {
    image[kPidAt] = pid;
    image[kValueIndexAt] = valueIndex;
    std::memcpy(image + kShortNameAt, shortName.data(), kShortNameBytes);
    std::memcpy(image + kDescriptionAt, description.data(), kDescriptionBytes);
    le::putF64(image + kUpperEndAt, upperEnd);
    le::putF64(image + kLowerEndAt, lowerEnd);
    std::memcpy(image + kUnitAt, unit.data(), kUnitBytes);
}

}  // namespace kvx
