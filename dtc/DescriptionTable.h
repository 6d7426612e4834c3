#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/Cp1250Literal.h"

namespace kvx {

// Where the description shown for a code comes from.
enum class DescriptionSource {
    Record,                // one of the built-in P0100..P0790 records
    Generic,               // the table of codes the SAE standard defines for every maker
    ManufacturerSpecific,  // a code of a maker's own range: placeholder text
    None,                  // a generic or reserved code without a description: placeholder text
};

// The text shown for a code (Windows-1250; a record's 92 bytes keep the spaces
// that fill them) and where it comes from.
struct CodeDescription {
    std::string_view text;
    DescriptionSource source = DescriptionSource::None;

    bool described() const { return source == DescriptionSource::Record || source == DescriptionSource::Generic; }
};

// The built-in descriptions of the powertrain codes P01xx to P07xx, one array
// per second digit. Each record is 101 bytes of Windows-1250 text:
//   0    5   the code, for example "P0100"
//   5    3   " = "
//   8    92  the description, filled up with spaces
//   100  1   NUL
// The records are built once, on first use, from DescriptionTexts.cpp. Codes
// beyond them are described by the generic table (GenericDescriptionTexts);
// lookup() gives what the list, the report and the command line show.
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

    static constexpr Cp1250Literal<48> kManufacturerSpecificText{"(nincs leírás – gyártóspecifikus kód)"};
    static constexpr Cp1250Literal<48> kNoDescriptionText{"(nincs leírás)"};

    static const DescriptionTable& instance();

    // The records of P0<digit>xx in ascending code order; empty for other digits.
    std::span<const Record> array(int secondDigit) const;

    // The description of a trouble code text such as "P0133": all 92 characters
    // with their trailing spaces. Only P0 codes with a second digit of 1 to 7
    // are looked up, the code compared ignoring letter case; any other code,
    // and a code the table lacks, has an empty description.
    std::string_view describe(std::string_view codeText) const;

    // The description shown for a trouble code text such as "P0133" (its first
    // five characters, letter case ignored): the record where the built-in
    // table has one, else the generic table's text, else a placeholder: for the
    // makers' own ranges (P1, P30..P33, C1, C2, B1, B2, U1, U2) that the code is
    // manufacturer-specific, for any other code that it has no description.
    // Never allocates.
    CodeDescription lookup(std::string_view codeText) const;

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
