/*
 * Checks the fixed-width table of built-in code descriptions against expectations written by hand,
 * then the lookups that read from it. The first tests compare the codes in each digit's array with
 * literal ranges, and the records with the layout and the source texts they are built from. The
 * later ones go through describe(), which knows the built-in records alone, and lookup(), which
 * falls back to a generic text or a placeholder. Records hold space-padded CP1250 bytes while the
 * literals and source texts are UTF-8, so comparisons trim, convert, or do both.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dtc/DescriptionTable.h"
#include "dtc/DescriptionTexts.h"
#include "dtc/GenericDescriptionTexts.h"
#include "platform/Cp1250.h"

namespace kvx {
namespace {

using Record = DescriptionTable::Record;

// A run of codes by the number after the P, so 133 stands for P0133. A lone code has both ends
// equal, as in {510, 510}; gaps between runs are codes the table must not hold.
struct CodeRange {
    int first;
    int last;
};

// What one array must hold, where the digit is the hundreds digit shared by its codes. The size is
// stated apart from the ranges so that a slip in either shows up: for digit 1 the runs give 27 +
// 18 + 18 + 30 = 93.
struct ArrayExpectation {
    int digit;
    std::size_t size;
    std::vector<CodeRange> ranges;  // every code from first to last, inclusive
};

// The codes the program describes, written out independently of the table.
const ArrayExpectation kArrays[] = {
    {1, 93, {{100, 126}, {130, 147}, {150, 167}, {170, 199}}},
    {2, 97, {{200, 296}}},
    {3, 63, {{300, 312}, {320, 344}, {350, 362}, {370, 381}}},
    {4, 62, {{400, 408}, {410, 417}, {420, 424}, {430, 434}, {440, 448}, {450, 455}, {460, 479}}},
    {5, 31, {{500, 503}, {505, 507}, {510, 510}, {530, 534}, {550, 554}, {560, 563}, {565, 573}}},
    {6, 7, {{600, 606}}},
    {7, 81, {{700, 710}, {712, 728}, {730, 736}, {740, 774}, {780, 790}}},
};

// Pads to four digits, so 100 becomes "P0100". That is five characters and a NUL, which the
// eight-byte buffer holds for every number in the ranges above.
std::string codeName(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "P%04d", number);
    return text;
}

// Drops the padding at the end only; spaces inside the text stay. The result is a view into the
// same bytes, so it lives no longer than they do, and a field of nothing but spaces comes back
// empty.
std::string_view trimmed(std::string_view description) {
    while (!description.empty() && description.back() == ' ') description.remove_suffix(1);
    return description;
}

const DescriptionTable& table() { return DescriptionTable::instance(); }

TEST(DescriptionTable, HoldsExactlyTheListedCodesInAscendingOrder) {
    std::size_t total = 0;
    for (const ArrayExpectation& a : kArrays) {
        SCOPED_TRACE(a.digit);
        std::vector<std::string> expected;
        for (const CodeRange& r : a.ranges) {
            for (int n = r.first; n <= r.last; ++n) expected.push_back(codeName(n));
        }
        // Stops the test here when the expectation contradicts itself, before the table gets
        // blamed for it.
        ASSERT_EQ(expected.size(), a.size);  // the ranges and the size agree
        // Digits start at 1 and the sizes at index 0, so digit 7 reads element 6.
        EXPECT_EQ(DescriptionTable::kArraySizes[static_cast<std::size_t>(a.digit - 1)], a.size);

        std::vector<std::string> actual;
        for (const Record& record : table().array(a.digit)) actual.emplace_back(DescriptionTable::code(record));
        // Comparing whole vectors catches a missing, extra, doubled or misplaced code at once.
        EXPECT_EQ(actual, expected);

        // The source texts carry the same codes; the records come from them one by one.
        const std::span<const DescriptionText> texts = descriptionTexts(a.digit);
        // Has to be an ASSERT: the loop below indexes expected by positions in texts, and a longer
        // texts would run past its end.
        ASSERT_EQ(texts.size(), a.size);
        for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].code, expected[i]);
        total += a.size;
    }
    // 93 + 97 + 63 + 62 + 31 + 7 + 81 = 434.
    EXPECT_EQ(total, 434u);
    EXPECT_EQ(DescriptionTable::kRecordCount, total);
}

TEST(DescriptionTable, NoArrayOutsideTheSevenDigits) {
    // Takes the neighbours on both sides of 1 to 7, a negative digit and a two-digit one; each
    // must give an empty span.
    for (int digit : {-1, 0, 8, 9, 10}) {
        EXPECT_TRUE(table().array(digit).empty()) << digit;
        EXPECT_TRUE(descriptionTexts(digit).empty()) << digit;
    }
}

TEST(DescriptionTable, RecordsHaveTheFixedLayout) {
    // Five bytes of code, three of " = ", 92 of description and a closing NUL make 101.
    static_assert(sizeof(Record) == 101);
    for (int digit = 1; digit <= 7; ++digit) {
        for (const Record& record : table().array(digit)) {
            // The length is passed explicitly so that the view includes the closing NUL, which is
            // checked at index 100.
            const std::string_view bytes(record.data(), record.size());
            SCOPED_TRACE(std::string(bytes.substr(0, 5)));
            EXPECT_EQ(bytes.substr(5, 3), " = ");
            EXPECT_EQ(bytes[100], '\0');
            const std::string_view description = DescriptionTable::description(record);
            EXPECT_EQ(description.size(), 92u);
            // The description must point into the record, not at a copy. The lookup test further
            // down relies on this when it steps back eight bytes to find the code.
            EXPECT_EQ(description.data(), record.data() + 8);
            const std::string_view text = trimmed(description);
            EXPECT_FALSE(text.empty());
            EXPECT_NE(text.front(), ' ');
            // Two spaces in a row may occur only as padding, which trimming has already removed.
            EXPECT_EQ(text.find("  "), std::string_view::npos);
            EXPECT_EQ(text.find('\0'), std::string_view::npos);
        }
    }
}

TEST(DescriptionTable, EveryTextFitsNinetyTwoCp1250Characters) {
    std::size_t longest = 0;
    for (int digit = 1; digit <= 7; ++digit) {
        for (const DescriptionText& entry : descriptionTexts(digit)) {
            SCOPED_TRACE(entry.code);
            const std::string bytes = utf8ToCp1250(entry.text);
            // The limit applies to the converted bytes, since a letter such as ő takes two bytes
            // in UTF-8 but one in CP1250. A text of exactly 92 fits and leaves no padding.
            EXPECT_LE(bytes.size(), DescriptionTable::kDescriptionBytes);
            // Every character has a CP1250 form: nothing was turned into '?'.
            EXPECT_EQ(cp1250ToUtf8(bytes), entry.text);
            if (bytes.size() > longest) longest = bytes.size();
        }
    }
    // Fails if the loops met no text at all, in which case the checks above would have passed
    // without testing anything.
    EXPECT_GT(longest, 0u);
}

TEST(DescriptionTable, RecordsHoldTheTextsInCp1250) {
    for (int digit = 1; digit <= 7; ++digit) {
        const std::span<const DescriptionText> texts = descriptionTexts(digit);
        const std::span<const Record> records = table().array(digit);
        // Equal sizes are needed before records is indexed by positions in texts.
        ASSERT_EQ(texts.size(), records.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(trimmed(DescriptionTable::description(records[i])), utf8ToCp1250(texts[i].text)) << texts[i].code;
        }
    }
    // ő is 0xF5 and ű 0xFB in code page 1250.
    EXPECT_EQ(trimmed(table().describe("P0201")), "Befecskendez\xf5szelep (1. henger) funkci\xf3-rendelleness\xe9g");
    // Four bytes are four characters here, "Hűtő"; in UTF-8 the same word would take six.
    EXPECT_EQ(trimmed(table().describe("P0115")).substr(0, 4), "H\xfbt\xf5");
}

TEST(DescriptionTable, QuotedRecordsReadExactly) {
    const std::pair<std::string_view, std::string_view> quoted[] = {
        {"P0100", "P0100 = Levegőtömeg- és levegőmennyiség-mérés funkció-rendellenesség"},
        {"P0201", "P0201 = Befecskendezőszelep (1. henger) funkció-rendellenesség"},
        {"P0302", "P0302 = 2. henger felismert gyújtáskimaradás"},
        {"P0503", "P0503 = Járműsebesség-jeladó jelkimaradás"},
        {"P0601", "P0601 = ECU checksum hiba"},
        {"P0700", "P0700 = Hajtóművezérlés funkció-rendellenesség"},
    };
    for (const auto& [code, line] : quoted) {
        // The third character picks the array: '3' in "P0302" gives digit 3.
        const std::span<const Record> records = table().array(code[2] - '0');
        const Record* found = nullptr;
        for (const Record& record : records) {
            if (DescriptionTable::code(record) == code) found = &record;
        }
        // The pointer is dereferenced next, so a code that was not found must end the test here.
        ASSERT_NE(found, nullptr) << code;
        // Leaves out the closing NUL. With it as the last byte, trimmed() would stop at once and
        // keep all the padding.
        const std::string_view bytes(found->data(), DescriptionTable::kRecordBytes - 1);
        EXPECT_EQ(cp1250ToUtf8(trimmed(bytes)), line);
    }
}

TEST(DescriptionTable, NoDescriptionIsRepeated) {
    // Two codes with the same text would mean one of them was copied by mistake.
    std::map<std::string, std::string> seen;
    for (int digit = 1; digit <= 7; ++digit) {
        for (const Record& record : table().array(digit)) {
            const std::string text(trimmed(DescriptionTable::description(record)));
            // emplace does not overwrite an existing key, so on a repeat it->second still names
            // the code that had the text first, and the message can show both.
            const auto [it, inserted] = seen.emplace(text, std::string(DescriptionTable::code(record)));
            EXPECT_TRUE(inserted) << DescriptionTable::code(record) << " repeats " << it->second << ": " << text;
        }
    }
    // Also fails when fewer records were visited than the table should hold, which the loop alone
    // would not notice.
    EXPECT_EQ(seen.size(), 434u);
}

// A code and whether describe() must find a built-in record for it; an empty view means there is
// none.
struct LookupCase {
    std::string_view code;
    bool described;
};

TEST(DescriptionTable, LooksUpOnlyListedPowertrainCodes) {
    // Many rows sit on the edge of a range, such as P0126, the last of its run, and P0127, the
    // first code after it. Others share digits with a listed code but differ in system letter,
    // second character, case or length.
    const LookupCase cases[] = {
        {"P0100", true},  {"P0126", true},  {"P0127", false}, {"P0128", false}, {"P0129", false},
        {"P0130", true},  {"P0133", true},  {"P0199", true},  {"P0200", true},  {"P0244", true},
        {"P0296", true},  {"P0297", false}, {"P0313", false}, {"P0381", true},  {"P0409", false},
        {"P0479", true},  {"P0504", false}, {"P0510", true},  {"P0564", false}, {"P0606", true},
        {"P0607", false}, {"P0711", false}, {"P0790", true},  {"P0791", false}, {"P0833", false},
        {"P0000", false}, {"P0099", false}, {"P0900", false}, {"P1133", false}, {"P2133", false},
        {"C0133", false}, {"B0133", false}, {"U0133", false}, {"P0A12", false}, {"P01a0", false},
        {"p0133", false},  // system letters come from formatCode in upper case only
        {"P013", false},  {"P01", false},   {"", false},
    };
    for (const LookupCase& c : cases) {
        const std::string_view description = table().describe(c.code);
        EXPECT_EQ(!description.empty(), c.described) << c.code;
        if (c.described) {
            EXPECT_EQ(description.size(), 92u) << c.code;  // with its trailing spaces
            // Stepping back eight bytes, over " = " and the code, lands on the start of the
            // record. This is valid only for a view into a record, hence inside the branch for
            // described codes.
            EXPECT_EQ(std::string_view(description.data() - 8, 5), c.code);  // a view into its record
        }
    }
}

TEST(DescriptionTable, LookupComparesTheFirstFiveCharacters) {
    EXPECT_EQ(table().describe("P0133xyz"), table().describe("P0133"));
    // Without this, two empty results would satisfy the comparison above.
    EXPECT_FALSE(table().describe("P0133").empty());
}

// What the list, the report and the command line show for a code: the built-in
// record, else the generic text, else the placeholder of its range.
TEST(DescriptionTable, LookupGivesRecordGenericTextOrPlaceholder) {
    using enum DescriptionSource;
    const std::string manufacturer = "(nincs leírás – gyártóspecifikus kód)";
    const std::string none = "(nincs leírás)";
    struct Case {
        std::string_view code;
        DescriptionSource source;
        std::string text;  // UTF-8, trimmed; empty: the record's own text
    };
    // Record means the DescriptionSource enumerator inside this test, because the using enum hides
    // the record type's alias of the same name. Rows that differ only in case, such as P0A7F and
    // P0a7f, must give the same generic text.
    const Case cases[] = {
        {"P0133", Record, ""},
        {"P0790", Record, ""},
        {"P0128", Generic, "Termosztát: a hűtőfolyadék hőmérséklete a szabályozási hőmérséklet alatt"},
        {"p0128", Generic, "Termosztát: a hűtőfolyadék hőmérséklete a szabályozási hőmérséklet alatt"},
        {"P0420", Record, ""},
        {"P0A7F", Generic, "Hibrid akkumulátor-csomag elhasználódott"},
        {"P0a7f", Generic, "Hibrid akkumulátor-csomag elhasználódott"},
        {"P2135", Generic, "Fojtószelep-/pedálhelyzet-érzékelő A/B: feszültség-korrelációs hiba"},
        {"P2A00", Generic, "Lambdaszonda áramköre: tartomány-/működési hiba (1. hengersor, 1. szonda)"},
        {"P3400", Generic, "Hengerlekapcsoló rendszer funkció-rendellenesség (1. hengersor)"},
        {"C0035", Generic, "Bal első kerékfordulatszám-érzékelő áramkör funkció-rendellenesség"},
        {"U0100", Generic, "Kommunikáció megszakadt: motorvezérlő egység (ECM/PCM) A"},
        {"P1234", ManufacturerSpecific, manufacturer},
        {"P3000", ManufacturerSpecific, manufacturer},
        {"P33FF", ManufacturerSpecific, manufacturer},
        {"B1000", ManufacturerSpecific, manufacturer},
        {"B2000", ManufacturerSpecific, manufacturer},
        {"C1234", ManufacturerSpecific, manufacturer},
        {"C2FFF", ManufacturerSpecific, manufacturer},
        {"U1234", ManufacturerSpecific, manufacturer},
        {"U2100", ManufacturerSpecific, manufacturer},
        {"P0000", None, none},
        {"P0127x", Generic, "Beszívott levegő hőmérséklete túl magas"},  // the first five characters count
        {"P2FFF", None, none},
        {"P3498", None, none},  // the standard's, not described
        {"P3500", None, none},
        {"P3F00", None, none},
        {"C0001", None, none},
        {"B3000", None, none},  // reserved to the standard
        {"U3000", None, none},
        {"U0500", None, none},
        {"X0100", None, none},
        {"P4100", None, none},
        {"P013", None, none},
        {"", None, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code));
        const CodeDescription found = table().lookup(c.code);
        EXPECT_EQ(found.source, c.source);
        // A placeholder is still a non-empty text, so callers must ask described() instead of
        // testing the text for emptiness.
        EXPECT_EQ(found.described(), c.source == Record || c.source == Generic);
        if (c.source == Record) {
            EXPECT_EQ(found.text, table().describe(c.code));  // the record's 92 bytes, spaces and all
            EXPECT_EQ(found.text.size(), DescriptionTable::kDescriptionBytes);
        } else {
            // Compared without trimming: generic texts and placeholders must come back without the
            // padding that records carry.
            EXPECT_EQ(cp1250ToUtf8(found.text), c.text);
        }
    }
}

// Expecting Generic as the source also means that no built-in record may exist for these codes,
// since the record would win and be reported instead.
TEST(DescriptionTable, EveryGenericCodeLooksUpItsText) {
    for (const GenericDescription& d : genericDescriptions()) {
        const CodeDescription found = table().lookup(d.code);
        EXPECT_EQ(found.source, DescriptionSource::Generic) << d.code;
        EXPECT_EQ(found.text, d.text.view()) << d.code;
    }
}

}  // namespace
}  // namespace kvx
