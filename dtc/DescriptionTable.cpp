/*
 * Turns the UTF-8 description texts into fixed-size Windows-1250 records once, then answers code
 * lookups from them. The constructor packs the arrays of the seven digits back to back and notes
 * where each starts; array() cuts one out and describe() scans it. lookup() folds the code to
 * upper case, tries describe(), then a binary search of the generic table, and ends with a
 * placeholder.
 */
#include "dtc/DescriptionTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "dtc/DescriptionTexts.h"
#include "dtc/GenericDescriptionTexts.h"
#include "platform/Cp1250.h"

namespace kvx {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameCode(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Knows upper-case digits only, as lookup() has folded the case by then. Other characters give -1,
// which a caller has to exclude before comparing with an upper limit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The ranges the standard leaves to the makers: P1xxx, P30xx..P33xx, and the
// second digits 1 and 2 of the other systems. Digit 3 of C, B and U is reserved
// to the standard, like P34xx..P3Fxx.
bool manufacturerSpecific(const std::array<char, 5>& code) {
    const char digit = code[1];
    if (code[0] == 'P') {
        if (digit == '1') return true;
        // P3 is split by its third character: P33xx gives 3 and is the makers', P34xx gives 4 and
        // is not.
        const int third = hexValue(code[2]);
        return digit == '3' && third >= 0 && third <= 3;
    }
    return digit == '1' || digit == '2';
}

static_assert(GenericDescription::kTextBytes == DescriptionTable::kDescriptionBytes);

}  // namespace

const DescriptionTable& DescriptionTable::instance() {
    // Built on the first call; the language makes concurrent first callers wait until the table is
    // complete.
    static const DescriptionTable table;
    return table;
}

DescriptionTable::DescriptionTable() {
    std::size_t next = 0;
    for (int digit = kFirstDigit; digit <= kLastDigit; ++digit) {
        const std::size_t slot = static_cast<std::size_t>(digit - kFirstDigit);
        // The index runs on across the digits: with full arrays digit 1 starts at 0, digit 2 at 93
        // and digit 3 at 93 + 97 = 190.
        mArrayStart[slot] = next;
        const std::span<const DescriptionText> texts = descriptionTexts(digit);
        // The data file's arrays are checked against kArraySizes when they are
        // compiled; a table that still came out different is cut, never overrun.
        const std::size_t n = texts.size() < kArraySizes[slot] ? texts.size() : kArraySizes[slot];
        for (std::size_t i = 0; i < n; ++i) {
            Record& record = mRecords[next++];
            // Spaces go in first, so whatever the copies below leave free is already padding.
            record.fill(' ');
            record[kRecordBytes - 1] = '\0';
            const std::string_view codeText(texts[i].code);
            std::memcpy(record.data(), codeText.data(), codeText.size() < kCodeBytes ? codeText.size() : kCodeBytes);
            std::memcpy(record.data() + kSeparatorOffset, " = ", 3);
            // Converted before it is cut, because the limit of 92 counts Windows-1250 bytes, while
            // an accented letter takes two bytes in UTF-8.
            const std::string bytes = utf8ToCp1250(texts[i].text);
            std::memcpy(record.data() + kDescriptionOffset, bytes.data(),
                        bytes.size() < kDescriptionBytes ? bytes.size() : kDescriptionBytes);
        }
    }
    // The extra entry marks the end of the last array, so array() can subtract neighbouring starts
    // for digit 7 too.
    mArrayStart[kArraySizes.size()] = next;
}

std::span<const DescriptionTable::Record> DescriptionTable::array(int secondDigit) const {
    if (secondDigit < kFirstDigit || secondDigit > kLastDigit) return {};
    const std::size_t slot = static_cast<std::size_t>(secondDigit - kFirstDigit);
    return std::span<const Record>(mRecords.data() + mArrayStart[slot], mArrayStart[slot + 1] - mArrayStart[slot]);
}

std::string_view DescriptionTable::describe(std::string_view codeText) const {
    // A text of 3 or 4 characters passes but matches nothing, since sameCode() wants equal
    // lengths.
    if (codeText.size() < 3 || codeText[0] != 'P' || codeText[1] != '0') return {};
    const char digit = codeText[2];
    if (digit < '1' || digit > '7') return {};
    for (const Record& record : array(digit - '0')) {
        if (sameCode(code(record), codeText.substr(0, kCodeBytes))) return description(record);
    }
    return {};
}

CodeDescription DescriptionTable::lookup(std::string_view codeText) const {
    static constexpr CodeDescription kNone{kNoDescriptionText.view(), DescriptionSource::None};
    if (codeText.size() < kCodeBytes) return kNone;
    std::array<char, kCodeBytes> code{};
    for (std::size_t i = 0; i < kCodeBytes; ++i) code[i] = upper(codeText[i]);
    const std::string_view key(code.data(), code.size());
    const char letter = key[0];
    if ((letter != 'P' && letter != 'C' && letter != 'B' && letter != 'U') || key[1] < '0' || key[1] > '3') return kNone;

    const std::string_view record = describe(key);
    // A record found is 92 bytes long even if mostly spaces, so empty can only mean that there was
    // none.
    if (!record.empty()) return {record, DescriptionSource::Record};
    const std::span<const GenericDescription> generic = genericDescriptions();
    const auto found = std::lower_bound(generic.begin(), generic.end(), key,
                                        [](const GenericDescription& d, std::string_view k) { return d.code < k; });
    // The search stops at the first code not below the key, which may be the next higher one or
    // the end, so equality is tested as well.
    if (found != generic.end() && found->code == key) return {found->text.view(), DescriptionSource::Generic};
    if (manufacturerSpecific(code)) return {kManufacturerSpecificText.view(), DescriptionSource::ManufacturerSpecific};
    return kNone;
}

}  // namespace kvx
