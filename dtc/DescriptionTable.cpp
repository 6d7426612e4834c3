/*
 * Builds a fixed-width table of code descriptions and looks codes up in it. The constructor copies
 * the UTF-8 source texts, digit by digit, into one contiguous block of records, converting them to
 * Windows-1250, and notes where each digit's run begins. describe() uses those starts through
 * array() to search a single run linearly. The views it returns point into the one shared table,
 * so nothing is copied.
 */
#include "dtc/DescriptionTable.h"

#include <cstring>
#include <string>

#include "dtc/DescriptionTexts.h"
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

}  // namespace

const DescriptionTable& DescriptionTable::instance() {
    static const DescriptionTable table;
    return table;
}

DescriptionTable::DescriptionTable() {
    std::size_t next = 0;
    for (int digit = kFirstDigit; digit <= kLastDigit; ++digit) {
        const std::size_t slot = static_cast<std::size_t>(digit - kFirstDigit);
        // Runs lie back to back: with full arrays the starts are 0, 93, 190 and so on, so array(2)
        // covers records 93 to 189.
        mArrayStart[slot] = next;
        const std::span<const DescriptionText> texts = descriptionTexts(digit);
        // The data file's arrays are checked against kArraySizes when they are
        // compiled; a table that still came out different is cut, never overrun.
        const std::size_t n = texts.size() < kArraySizes[slot] ? texts.size() : kArraySizes[slot];
        for (std::size_t i = 0; i < n; ++i) {
            Record& record = mRecords[next++];
            // Spaces first, so that a shorter code or description is padded and the copies below
            // need not fill the rest.
            record.fill(' ');
            record[kRecordBytes - 1] = '\0';
            const std::string_view codeText(texts[i].code);
            std::memcpy(record.data(), codeText.data(), codeText.size() < kCodeBytes ? codeText.size() : kCodeBytes);
            std::memcpy(record.data() + kSeparatorOffset, " = ", 3);
            const std::string bytes = utf8ToCp1250(texts[i].text);
            std::memcpy(record.data() + kDescriptionOffset, bytes.data(),
                        bytes.size() < kDescriptionBytes ? bytes.size() : kDescriptionBytes);
        }
    }
    // The extra last entry ends digit 7's run, letting array() subtract neighbouring starts
    // without a special case.
    mArrayStart[kArraySizes.size()] = next;
}

std::span<const DescriptionTable::Record> DescriptionTable::array(int secondDigit) const {
    if (secondDigit < kFirstDigit || secondDigit > kLastDigit) return {};
    const std::size_t slot = static_cast<std::size_t>(secondDigit - kFirstDigit);
    return std::span<const Record>(mRecords.data() + mArrayStart[slot], mArrayStart[slot + 1] - mArrayStart[slot]);
}

std::string_view DescriptionTable::describe(std::string_view codeText) const {
    if (codeText.size() < 3 || codeText[0] != 'P' || codeText[1] != '0') return {};
    const char digit = codeText[2];
    if (digit < '1' || digit > '7') return {};
    for (const Record& record : array(digit - '0')) {
        // Text beyond five characters is ignored, while a shorter one never matches because the
        // sizes differ.
        if (sameCode(code(record), codeText.substr(0, kCodeBytes))) return description(record);
    }
    return {};
}

}  // namespace kvx
