/*
 * Runs a TroubleCodeList through open(), addCode() and close() and checks the rows it holds and
 * the observer calls it makes on the way. Where the listed codes matter, rowsOf() reduces the rows
 * to a code and a flag for a real description, so those expectations do not depend on the table's
 * wording. A list takes codes after open() and until close(), so a test that skips open() would
 * compare against an empty list.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dtc/DescriptionTable.h"
#include "dtc/TroubleCodeList.h"

namespace kvx {
namespace {

// Writes down what the dialog would be told, one word per call.
class RecordingObserver final : public TroubleCodeListObserver {
public:
    void rowAppended(std::size_t index, const TroubleCodeRow& row) override {
        calls.push_back("row " + std::to_string(index) + " " + std::string(row.code.view()));
    }
    void fieldsChanged() override { calls.push_back("fields"); }
    std::vector<std::string> calls;
};

// A list row as the tests compare it, without the description text itself.
struct Row {
    std::string code;
    bool described;  // a text of its own, not a placeholder
};

bool placeholder(std::string_view description) {
    return description == DescriptionTable::kNoDescriptionText.view() ||
           description == DescriptionTable::kManufacturerSpecificText.view();
}

// The check for empty text matters here: an empty description equals neither placeholder and would
// otherwise pass as described.
std::vector<Row> rowsOf(const TroubleCodeList& list) {
    std::vector<Row> rows;
    for (const TroubleCodeRow& row : list.rows()) {
        EXPECT_FALSE(row.description.empty()) << row.code.view();
        rows.push_back({std::string(row.code.view()), !placeholder(row.description)});
    }
    return rows;
}

// Kept in Row's own namespace, where the comparison of two vectors finds it through its argument
// type.
bool operator==(const Row& a, const Row& b) { return a.code == b.code && a.described == b.described; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.code << (row.described ? " described" : " bare"); }

struct AddCase {
    const char* name;
    std::vector<std::string_view> raw;
    std::vector<Row> rows;
};

// The first digit turns into a letter and a digit, the other three are copied: "e0ff" starts with
// 14, which gives U2, and so becomes "U20ff" with its lower-case letters.
TEST(TroubleCodeList, ListsCodesInArrivalOrder) {
    const AddCase cases[] = {
        {"two described codes", {"0133", "0244"}, {{"P0133", true}, {"P0244", true}}},
        {"gap in the built-in table: a generic text", {"0127"}, {{"P0127", true}}},
        {"second digit outside 1..7: generic texts", {"0833", "0033", "0933"}, {{"P0833", true}, {"P0033", true}, {"P0933", true}}},
        {"other systems", {"C123", "4133", "8133", "1133"}, {{"U0123", true}, {"C0133", false}, {"B0133", false}, {"P1133", false}}},
        {"filler dropped", {"0000", "0133", "0000"}, {{"P0133", true}}},
        {"duplicates kept", {"0171", "0171"}, {{"P0171", true}, {"P0171", true}}},
        {"junk dropped", {"ZZ00", " 133", "0133"}, {{"P0133", true}}},
        {"lower-case letters kept", {"0a12", "e0ff"}, {{"P0a12", false}, {"U20ff", false}}},
        {"wrong length dropped", {"013", "01330", ""}, {}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        TroubleCodeList list;
        list.open();
        for (std::string_view raw : c.raw) list.addCode(raw);
        EXPECT_EQ(rowsOf(list), c.rows);
        EXPECT_EQ(list.count(), c.rows.size());
    }
}

// The description comes at the table's full fixed width, fill included, so code that shows it has
// to trim it.
TEST(TroubleCodeList, RowsCarryTheTableDescription) {
    TroubleCodeList list;
    list.open();
    list.addCode("0133");
    ASSERT_EQ(list.count(), 1u);
    const std::string_view description = list.rows()[0].description;
    EXPECT_EQ(description, DescriptionTable::instance().describe("P0133"));
    EXPECT_EQ(description.size(), DescriptionTable::kDescriptionBytes);
}

// The first "fields" comes from open(), the row and the second "fields" from the one accepted
// code. close() reports nothing and leaves the rows readable.
TEST(TroubleCodeList, DropsCodesWhileClosed) {
    RecordingObserver observer;
    TroubleCodeList list(&observer);
    list.addCode("0133");
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(list.count(), 0u);
    list.open();
    list.addCode("0133");
    list.close();
    list.addCode("0244");
    EXPECT_EQ(rowsOf(list), (std::vector<Row>{{"P0133", true}}));
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"fields", "row 0 P0133", "fields"}));
}

// Rows are cleared by the next open(), not by close().
TEST(TroubleCodeList, EveryOpeningStartsEmpty) {
    TroubleCodeList list;
    list.open();
    list.addCode("0133");
    list.addCode("0244");
    list.close();
    list.open();
    EXPECT_EQ(list.count(), 0u);
    list.addCode("0300");
    EXPECT_EQ(rowsOf(list), (std::vector<Row>{{"P0300", true}}));
}

// Dropped codes use up no index: after the filler and the junk, U0123 is still row 1.
TEST(TroubleCodeList, TellsTheDialogOfRowsAndFields) {
    RecordingObserver observer;
    TroubleCodeList list(&observer);
    list.open();
    list.addCode("0133");
    list.addCode("0000");  // nothing at all
    list.addCode("XX33");  // fields only
    list.addCode("C123");
    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"fields", "row 0 P0133", "fields", "fields", "row 1 U0123", "fields"}));
}

// The limit does not cap the list. Code 101 is stored and counted, and just the validity of the
// field changes.
TEST(TroubleCodeList, CountFieldAcceptsUpToOneHundred) {
    TroubleCodeList list;
    list.open();
    for (int i = 0; i < 100; ++i) list.addCode("0133");
    EXPECT_EQ(list.count(), 100u);
    EXPECT_TRUE(list.countFieldValid());
    list.addCode("0133");
    EXPECT_EQ(list.count(), 101u);
    EXPECT_FALSE(list.countFieldValid());
}

}  // namespace
}  // namespace kvx
