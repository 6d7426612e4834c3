// The trouble-code list dialog: its columns, rows in arrival order with their
// descriptions, the count field, and OK with more codes than the field accepts.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <deque>
#include <string>

#include "dtc/DescriptionTable.h"
#include "dtc/TroubleCodeList.h"
#include "dtc/widgets/CDTC_Display.h"
#include "platform/Cp1250.h"

namespace kvx {
namespace {

// Joins a real list to a real dialog: tests feed codes into the list and read the result back from
// the widgets.
class CDTC_DisplayTest : public ::testing::Test {
protected:
    // Showing the dialog is also what opens the list; no test here calls codes.open(), yet codes
    // added after this are taken. A failed ASSERT_TRUE leaves this helper alone, so the calling
    // test carries on.
    void open() {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Widgets are found by object name at run time, so a renamed widget still compiles and then
    // gives null here. The helpers for the count and the state use the pointer at once, without a
    // check.
    QTreeWidget* list() { return dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList")); }
    QString count() { return dialog.findChild<QLineEdit*>(QStringLiteral("troubleCodeCount"))->text(); }
    QString state() { return dialog.findChild<QLabel*>(QStringLiteral("troubleCodeState"))->text(); }
    QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(QString::fromLatin1(name)); }
    // The row must be below topLevelItemCount(), because topLevelItem() gives null past the last
    // row.
    QString cell(int row, int column) { return list()->topLevelItem(row)->text(column); }
    // Saves a picture if KVX_SHOTS_DIR names a folder and does nothing otherwise, so an ordinary
    // run needs no setup for it.
    void savePng(const char* name) {
        const QByteArray dir = qgetenv("KVX_SHOTS_DIR");
        if (!dir.isEmpty()) dialog.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }

    // The dialog is built on this list, so the list has to be declared first; it is then also
    // destroyed last.
    TroubleCodeList codes;
    CDTC_Display dialog{codes};
};

// The unit column is hidden but still counts, which is why there are three columns and the
// description sits at index 2. The count starts as empty text because "0" would already mean an
// answer without codes.
TEST_F(CDTC_DisplayTest, OpensEmptyWithItsColumns) {
    open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hibakódok"));
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->columnCount(), 3);
    EXPECT_EQ(list()->headerItem()->text(0), QStringLiteral("Hibakód"));
    EXPECT_EQ(list()->headerItem()->text(1), QStringLiteral("Egység"));
    EXPECT_EQ(list()->headerItem()->text(2), QStringLiteral("Leírás"));
    EXPECT_TRUE(list()->isColumnHidden(1)) << "no unit column before an answer with a header";
    EXPECT_EQ(list()->columnWidth(0), 50);
    EXPECT_EQ(list()->columnWidth(2), 440);
    EXPECT_EQ(list()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(count(), QString()) << "no count before the answer";
    EXPECT_EQ(state(), QStringLiteral("Olvasás…"));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("troubleCodeCount"))->isReadOnly());
    EXPECT_FALSE(button("troubleCodePrint")->isEnabled());
    EXPECT_EQ(button("troubleCodePrint")->text(), QStringLiteral("Nyomtat"));
    EXPECT_TRUE(button("troubleCodeOk")->isDefault());
    bool labelled = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labelled |= label->text() == QStringLiteral("Tárolt hibakódok száma:");
    EXPECT_TRUE(labelled);
}

TEST_F(CDTC_DisplayTest, RowsAppendInArrivalOrderWithConvertedDescriptions) {
    open();
    // Built-in records, generic descriptions and the two placeholders, as shown.
    struct Row { const char* raw; const char* code; const char* description; };
    // Ten inputs make eight rows: a null code marks an input that must leave no row behind, here
    // the filler and the junk.
    const Row rows[] = {
        {"0133", "P0133", "Lambdaszonda: lassú válasz (1. hengersor, 1. szonda)"},
        {"0000", nullptr, nullptr},
        {"0127", "P0127", "Beszívott levegő hőmérséklete túl magas"},
        {"0833", "P0833", "Tengelykapcsolópedál-kapcsoló B áramkör funkció-rendellenesség"},
        {"C123", "U0123", "Kommunikáció megszakadt: legyezési szögsebesség-érzékelő modul"},
        {"1133", "P1133", "(nincs leírás – gyártóspecifikus kód)"},
        {"0A12", "P0A12", "(nincs leírás)"},
        {"xyzw", nullptr, nullptr},
        {"0100", "P0100", "Levegőtömeg- és levegőmennyiség-mérés funkció-rendellenesség"},
        {"0133", "P0133", "Lambdaszonda: lassú válasz (1. hengersor, 1. szonda)"},
    };
    // The whole batch goes in before anything is read, so the loop below checks the final order
    // and not just the latest row.
    for (const Row& r : rows) codes.addCode(r.raw);
    int index = 0;
    for (const Row& r : rows) {
        // Skipped inputs do not advance index, which therefore stays the row number in the dialog.
        if (!r.code) continue;
        SCOPED_TRACE(r.code);
        // Stops the test before cell() would use the null item of a row that is not there.
        ASSERT_LT(index, list()->topLevelItemCount());
        EXPECT_EQ(cell(index, 0), QString::fromLatin1(r.code));
        EXPECT_EQ(cell(index, 2), QString::fromUtf8(r.description));
        ++index;
    }
    // By now index is the number of inputs with a code, 8, so a surplus row at the end shows up
    // here.
    EXPECT_EQ(list()->topLevelItemCount(), index);
    EXPECT_EQ(count(), QString::number(index));
    // The description as the table holds it, converted from CP1250, without
    // the spaces that fill its 92 characters (they end it in an ellipsis).
    const std::string p0100 = cp1250ToUtf8(DescriptionTable::instance().describe("P0100"));
    // Makes sure that the table text does end in fill; without it the comparison below would not
    // show that the dialog trims anything.
    ASSERT_EQ(p0100.back(), ' ');
    // Row 6 is "0100": it is the ninth input, and two inputs before it were dropped. The fill is
    // counted in UTF-8 bytes on both sides, as an accented letter takes more than one byte and a
    // count of characters would add too many spaces.
    EXPECT_EQ(cell(6, 2).toStdString() + std::string(p0100.size() - cell(6, 2).toUtf8().size(), ' '), p0100);
    EXPECT_EQ(cell(6, 2), QStringLiteral("Levegőtömeg- és levegőmennyiség-mérés funkció-rendellenesség"));
}

// accept() hides the dialog and thereby closes the list. The code sent in between is not kept for
// later: the second opening shows no row, and the code has to be sent again to appear in row 0.
TEST_F(CDTC_DisplayTest, EveryOpeningStartsEmptyAndClosedDropsCodes) {
    open();
    codes.addCode("0133");
    dialog.accept();
    codes.addCode("0244");  // closed: lost
    open();
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    EXPECT_EQ(count(), QString());
    EXPECT_EQ(state(), QStringLiteral("Olvasás…"));
    codes.addCode("0244");
    EXPECT_EQ(cell(0, 0), QStringLiteral("P0244"));
}

// How a reading ends, seen in the count field and the state beside it: an
// answer of no codes is a count of 0; a link that stopped or gave up first is
// a failed reading, never a 0; an answer after a time-out still counts.
TEST_F(CDTC_DisplayTest, CountAndStateFollowTheReading) {
    // One event and what both fields must show right after it. The event is a plain function
    // pointer, so the lambdas below must stay without captures to convert to it.
    struct Step {
        const char* name;
        void (*act)(TroubleCodeList&);
        const char* count;
        const char* state;
    };
    const auto failed = [](TroubleCodeList& c) { c.readFailed(); };
    const auto answered = [](TroubleCodeList& c) { c.answerCame(); };
    const auto code = [](TroubleCodeList& c) { c.addCode("0133"); };
    // The order of the two events decides: a failure after an answer changes nothing, while a code
    // after a failure wipes the failure text and is counted.
    const Step answerOfNoCodes[] = {{"answer", answered, "0", ""}, {"failure after it", failed, "0", ""}};
    const Step linkGone[] = {{"failure", failed, "", "A hibakódok olvasása nem sikerült."},
                             {"late answer", code, "1", ""}};
    const Step codesThenAnswer[] = {{"code", code, "1", ""}, {"answer", answered, "1", ""}};
    // A pointer and a length stand for each array, so a reading can get more steps without a
    // change to the loop.
    const std::pair<const Step*, std::size_t> readings[] = {
        {answerOfNoCodes, std::size(answerOfNoCodes)}, {linkGone, std::size(linkGone)},
        {codesThenAnswer, std::size(codesThenAnswer)}};
    for (const auto& [steps, n] : readings) {
        // The same dialog serves all readings, so this also checks that an opening clears the "0"
        // or the count left by the reading before. The accept() at the end of the loop is needed
        // to make the next open() a new opening.
        open();
        EXPECT_EQ(state(), QStringLiteral("Olvasás…"));
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(steps[i].name);
            steps[i].act(codes);
            EXPECT_EQ(count(), QString::fromUtf8(steps[i].count));
            EXPECT_EQ(state(), QString::fromUtf8(steps[i].state));
        }
        dialog.accept();
    }
}

// The label says which codes are listed; after a clear the answered reading
// says so. The count field stays clear of the longest label.
TEST_F(CDTC_DisplayTest, KindAndClearFollowTheOpening) {
    // The answered text is what the state shows after the first code; it is empty unless the
    // reading follows a clear.
    struct Opening { TroubleCodeKind kind; bool afterClear; const char* label; const char* answered; };
    const Opening openings[] = {
        {TroubleCodeKind::Stored, false, "Tárolt hibakódok száma:", ""},
        {TroubleCodeKind::Pending, false, "Függő hibakódok száma:", ""},
        {TroubleCodeKind::Permanent, false, "Végleges hibakódok száma:", ""},
        {TroubleCodeKind::Stored, true, "Tárolt hibakódok száma:", "A hibakódok törölve."},
    };
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeKind"));
    auto* countField = dialog.findChild<QLineEdit*>(QStringLiteral("troubleCodeCount"));
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.label);
        // Kind and clear flag are set while the dialog is closed. For the last case the state
        // still says "Olvasás…" after the opening, and the message about the clear waits for the
        // code.
        dialog.setReading(o.kind, o.afterClear);
        open();
        EXPECT_EQ(label->text(), QString::fromUtf8(o.label));
        // Measured in the label's own font: a longer translation or a wider font that would be cut
        // off fails here. The next check keeps the label from running under the count field. Both
        // need the dialog shown, so that the widgets have their final sizes.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_LT(label->geometry().right(), countField->geometry().left());
        EXPECT_EQ(state(), QStringLiteral("Olvasás…"));
        codes.addCode("0133");
        EXPECT_EQ(state(), QString::fromUtf8(o.answered));
        dialog.accept();
    }
}

// An answer of no codes is one row that says so, in no count; a code that
// comes after it (another control unit's) takes its place.
TEST_F(CDTC_DisplayTest, AnAnswerOfNoCodesIsTheRowNincsHibakod) {
    // The tree has one item while the count says 0, so the number of codes cannot be taken from
    // the number of tree items.
    open();
    codes.answerCame();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("Nincs hibakód"));
    // Spanning frees the message from the 50-pixel code column.
    EXPECT_TRUE(list()->topLevelItem(0)->isFirstColumnSpanned());
    EXPECT_EQ(count(), QStringLiteral("0"));
    savePng("trouble-codes-none.png");
    // A second unit without codes must not add the message again.
    codes.answerCame();
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    // The message row goes and the code takes index 0, so the tree still has one item, but now the
    // count is 1.
    codes.addCode("0133");
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("P0133"));
    EXPECT_EQ(count(), QStringLiteral("1"));
    dialog.accept();
    open();
    EXPECT_EQ(list()->topLevelItemCount(), 0) << "reading again";
}

// One row more than the count field accepts: the field is then invalid, yet it shows "101", and
// the OK button must still close the dialog with Accepted.
TEST_F(CDTC_DisplayTest, OkClosesEvenWithMoreThanAHundredRows) {
    open();
    for (int i = 0; i < 101; ++i) codes.addCode("0300");
    EXPECT_EQ(list()->topLevelItemCount(), 101);
    EXPECT_EQ(count(), QStringLiteral("101"));
    EXPECT_FALSE(codes.countFieldValid());
    QTest::mouseClick(button("troubleCodeOk"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// The catalogue's texts are CP1250 bytes; these live as long as the test program.
std::string_view cp1250(std::string_view utf8) {
    // In a vector, growth would move the strings, and a short text stored inside its string object
    // would leave earlier views dangling.
    static std::deque<std::string> held;  // keeps its strings in place as it grows
    return held.emplace_back(utf8ToCp1250(utf8));
}

// Description and unit are given in UTF-8 and converted, because the dialog expects CP1250 for
// them; the value's text goes in unchanged.
FreezeFrameValue frameValue(std::uint8_t pid, std::string_view text, std::string_view description, std::string_view unit) {
    FreezeFrameValue v;
    v.pid = pid;
    v.text.assign(text);
    v.description = cp1250(description);
    v.unit = cp1250(unit);
    return v;
}

TEST_F(CDTC_DisplayTest, UnitsOfTheirHeadersAndTheFreezeFrameBesideItsCode) {
    open();
    // The unit holds for the codes added after it until the next call: P0133 and P0171 belong to
    // 7E8, P0700 to 7E9.
    codes.setAnsweringUnit(0x7E8);
    codes.addCode("0133");
    codes.addCode("0171");
    codes.setAnsweringUnit(0x7E9);
    codes.addCode("0700");
    EXPECT_FALSE(list()->isColumnHidden(1)) << "answers with headers show their unit";
    EXPECT_EQ(list()->columnWidth(1), 60);
    const QString units[] = {QStringLiteral("7E8"), QStringLiteral("7E8"), QStringLiteral("7E9")};
    for (int row = 0; row < 3; ++row) EXPECT_EQ(cell(row, 1), units[row]) << row;

    // The frame arrives after the codes, value by value, and hangs under its code only.
    FreezeFrame frame;
    // The frame finds its row by the formatted code, so it needs "P0133" and not the raw "0133".
    frame.code = formatCode("0133");
    codes.setFreezeFrame(frame);
    EXPECT_EQ(list()->topLevelItem(0)->childCount(), 0) << "no values yet";
    frame.values.push_back(frameValue(0x0C, " 2150", "Motor fordulatszám.", "1/min"));
    frame.values.push_back(frameValue(0x05, "88", "Hűtővíz hőmérséklet.", "°C"));
    // The frame is handed over again as a whole, now with two values. That makes three children:
    // the heading and a line for each value.
    codes.setFreezeFrame(frame);
    QTreeWidgetItem* p0133 = list()->topLevelItem(0);
    ASSERT_EQ(p0133->childCount(), 3);
    EXPECT_TRUE(p0133->isExpanded());
    EXPECT_EQ(p0133->child(0)->text(2), QStringLiteral("Rögzített adatok (freeze frame):"));
    // The line is put together from three parts: the description's final full stop becomes a
    // colon, the leading space of " 2150" is dropped, and the unit follows after one space.
    EXPECT_EQ(p0133->child(1)->text(2), QStringLiteral("Motor fordulatszám: 2150 1/min"));
    EXPECT_EQ(p0133->child(2)->text(2), QStringLiteral("Hűtővíz hőmérséklet: 88 °C"));
    EXPECT_EQ(list()->topLevelItem(1)->childCount(), 0);
    EXPECT_EQ(list()->topLevelItem(2)->childCount(), 0);
    EXPECT_EQ(count(), QStringLiteral("3")) << "the frame's lines are no codes";
    savePng("diag-code-list-units.png");
}

// No unit is set before the codes, so the column stays hidden and its cells stay empty even with
// rows present.
TEST_F(CDTC_DisplayTest, WithoutHeadersTheUnitColumnStaysHidden) {
    open();
    codes.addCode("0133");
    codes.addCode("0244");
    EXPECT_TRUE(list()->isColumnHidden(1));
    EXPECT_EQ(cell(1, 1), QString());
}

}  // namespace
}  // namespace kvx
