/*
 * Converts a panel definition to and from its fixed byte image, field by field at set offsets.
 * Copying the whole object would not do: the image has its numbers at 84 and 92, where a double is
 * not aligned, and keeps them little-endian. Neither direction checks a length, so the caller's
 * image must have kBytes bytes.
 */
#include "obd/ObdPanelDefinition.h"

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
// These pin the layout: a changed text width would shift every later field and misread existing
// images, so it stops the build instead.
static_assert(kDescriptionAt == 23 && kUpperEndAt == 84 && kLowerEndAt == 92 && kUnitAt == 100);
static_assert(kUnitAt + ObdPanelDefinition::kUnitBytes == ObdPanelDefinition::kBytes);

}  // namespace

void ObdPanelDefinition::reset() {
    pid = 0;
    valueIndex = 0;
    setObdText(shortName, "OBD");
    setObdText(description, "OBD");
    upperEnd = 10000.0;
    lowerEnd = 0.0;
    // Cleared over its full width because writeTo copies the whole array, not just the text up to
    // its NUL.
    unit.fill('\0');
}

void ObdPanelDefinition::readFrom(const std::uint8_t* image) {
    pid = image[kPidAt];
    valueIndex = image[kValueIndexAt];
    // The texts are copied with whatever follows their NUL, so an image read and written back
    // keeps those bytes.
    std::memcpy(shortName.data(), image + kShortNameAt, kShortNameBytes);
    std::memcpy(description.data(), image + kDescriptionAt, kDescriptionBytes);
    upperEnd = le::getF64(image + kUpperEndAt);
    lowerEnd = le::getF64(image + kLowerEndAt);
    std::memcpy(unit.data(), image + kUnitAt, kUnitBytes);
}

void ObdPanelDefinition::writeTo(std::uint8_t* image) const {
    image[kPidAt] = pid;
    image[kValueIndexAt] = valueIndex;
    std::memcpy(image + kShortNameAt, shortName.data(), kShortNameBytes);
    std::memcpy(image + kDescriptionAt, description.data(), kDescriptionBytes);
    // The upper end comes before the lower one in the image; readFrom relies on the same order.
    le::putF64(image + kUpperEndAt, upperEnd);
    le::putF64(image + kLowerEndAt, lowerEnd);
    std::memcpy(image + kUnitAt, unit.data(), kUnitBytes);
}

}  // namespace kvx
