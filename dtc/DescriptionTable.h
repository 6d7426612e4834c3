#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kvx {

// The built-in descriptions of the powertrain codes P01xx to P07xx, one array
// per second digit. Each record is 101 bytes of Windows-1250 text:
//   0    5   the code, for example "P0100"
//   5    3   " = "
//   8    92  the description, filled up with spaces
//   100  1   NUL
// The records are built once, on first use, from DescriptionTexts.cpp.
class DescriptionTable {
public:
    static constexpr std::size_t kRecordBytes = 101;
    static constexpr std::size_t kCodeBytes = 5;
    static constexpr std::size_t kSeparatorOffset = 5;
    static constexpr std::size_t kDescriptionOffset = 8;
    static constexpr std::size_t kDescriptionBytes = 92;
    static constexpr int kFirstDigit = 1;
    static constexpr int kLastDigit = 7;
    static constexpr std::array<std::size_t, 7> kArraySizes = {93, 97, 63, 62, 31, 7, 81};
    static constexpr std::size_t kRecordCount = 434;

    using Record = std::array<char, kRecordBytes>;

    static const DescriptionTable& instance();

    // The records of P0<digit>xx in ascending code order; empty for other digits.
    std::span<const Record> array(int secondDigit) const;

    // The description of a trouble code text such as "P0133": all 92 characters
    // with their trailing spaces. Only P0 codes with a second digit of 1 to 7
    // are looked up, the code compared ignoring letter case; any other code,
    // and a code the table lacks, has an empty description.
    std::string_view describe(std::string_view codeText) const;

    static std::string_view code(const Record& record) { return {record.data(), kCodeBytes}; }
    static std::string_view description(const Record& record) {
        return {record.data() + kDescriptionOffset, kDescriptionBytes};
    }

private:
    DescriptionTable();

    std::array<Record, kRecordCount> mRecords{};
    std::array<std::size_t, kArraySizes.size() + 1> mArrayStart{};  // index of each array's first record
};

}  // namespace kvx
