#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx {

// The defining part of an OBD value row: which Mode 01 value it shows, its
// names, range and unit. Its 111-byte image is stored in recording files:
//   0    u8      PID (0 = the row is empty)
//   1    u8      value index within the PID
//   2    21 text short name
//   23   61 text description
//   84   f64     upper end of the displayed range
//   92   f64     lower end of the displayed range
//   100  11 text unit
// Text fields are NUL-terminated Windows-1250 bytes; the bytes after the NUL
// are kept as they are, so a record read and written again is byte-identical.
struct ObdPanelDefinition {
    static constexpr std::size_t kBytes = 111;
    static constexpr std::size_t kShortNameBytes = 21;
    static constexpr std::size_t kDescriptionBytes = 61;
    static constexpr std::size_t kUnitBytes = 11;
    static constexpr double kResetUpperEnd = 10000.0;
    static constexpr double kResetLowerEnd = 0.0;

    std::uint8_t pid = 0;
    std::uint8_t valueIndex = 0;
    std::array<char, kShortNameBytes> shortName{};
    std::array<char, kDescriptionBytes> description{};
    double upperEnd = 0.0;
    double lowerEnd = 0.0;
    std::array<char, kUnitBytes> unit{};

    ObdPanelDefinition() { reset(); }

    // PID 0, value index 0, short name and description "OBD", range 0.0 to 10000.0, no unit.
    void reset();

    // Reads exactly kBytes bytes. Texts always end in a NUL and a range end that
    // is not a finite number takes its reset value; a valid record reads back as written.
    void readFrom(const std::uint8_t* image);
    void writeTo(std::uint8_t* image) const;   // exactly kBytes bytes

    friend bool operator==(const ObdPanelDefinition&, const ObdPanelDefinition&) = default;
};

// Stores `bytes` (already in the file's code page) into a text field, cut to
// leave room for the NUL; the rest of the field is zeroed.
template <std::size_t N>
void setObdText(std::array<char, N>& field, std::string_view bytes) {
    const std::size_t n = bytes.size() < N - 1 ? bytes.size() : N - 1;
    field.fill('\0');
    for (std::size_t i = 0; i < n; ++i) field[i] = bytes[i];
}

// The text of a field up to its NUL (the whole field when it has none).
template <std::size_t N>
std::string_view obdText(const std::array<char, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field.data(), n);
}

}  // namespace kvx
