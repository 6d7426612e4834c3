/*
 * Checks the OBD catalogue, item by item, against a table written out here in UTF-8, and checks
 * how items are looked up and copied into a panel definition. The table keeps the labels in their
 * older written form; three small correction tables, applied one after another, turn each into the
 * label the catalogue must show. Two tests guard the correction tables themselves, so that an
 * entry can change only what its table is meant for. The rest cover the raw CP1250 bytes, the
 * lookup by PID and value index, and the byte image of a filled definition. The tables are
 * constant, so the tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "obd/ObdCatalogue.h"
#include "types/ObdPanelDefinition.h"
#include "platform/Cp1250.h"
#include "platform/LittleEndian.h"

namespace kvx {
namespace {

// The catalogue as the check-box string table writes it (UTF-8 here; the
// program holds CP1250). Labels of this table that lost their accents are
// listed in kCorrectedLabels; everything else must match it exactly.
struct Row {
    // PID and value index together name one item: PID 0x01, for example, has four rows, with the
    // indices 0 to 3.
    std::uint8_t pid;
    std::uint8_t index;
    // The written form, not the shown one: it has to go through shownLabel() before it is compared
    // with the catalogue. The other texts are compared as they stand.
    const char* label;
    const char* shortName;
    const char* description;
    const char* unit;
    // The lower end comes first here, while the definition's byte image holds the upper end first.
    double lower;
    double upper;
};

// The order counts, because rows are matched with the catalogue's items by position. A row put in
// or taken out also shifts the positions that the lookup test names, 18 for PID 0x0C and 79 for
// the last row.
constexpr Row kTable[] = {
    {0x01, 0, "M1, PID 01: Tárolt hibák száma", "DTC", "Tárolt hibák száma.", "", 0, 128},
    {0x01, 1, "M1, PID 01: MIL állapot", "MIL", "MIL állapot.", "", 0, 1},
    {0x01, 2, "M1, PID 01: RI támogatott", "RI tám.", "RI támogatott.", "", 0, 2048},
    {0x01, 3, "M1, PID 01: RI végrehajtott", "RI végr.", "RI végrehajtott.", "", 0, 2048},
    {0x03, 0, "M1, PID 03: 1. Üzemanyag rendszer státusz.", "1.üa.stát.", "1.üzemanyag rendszer státusz.", "", 0, 32},
    {0x03, 1, "M1, PID 03: 2. Üzemanyag rendszer státusz.", "2.üa.stát.", "2.üzemanyag rendszer státusz.", "", 0, 32},
    {0x04, 0, "M1, PID 04: Számított terhelés érték.", "Terhelés", "Számított terhelés.", "%", 0, 100},
    {0x05, 0, "M1, PID 05: Hutovíz homérséklet", "Tvíz", "Hűtővíz hőmérséklet.", "°C", -40, 215},
    {0x06, 0, "M1, PID 06: Rövidtávú üzemanyag korrekció (1-es hengersor)", "Röv.t. B1", "Rövid távú üzemanyag-kiegyenlítés 1-es hengersor", "%", -100, 100},
    {0x06, 1, "M1, PID 06: Rövidtávú üzemanyag korrekció (3-as hengersor)", "Röv.t. B3", "Rövid távú üzemanyag-kiegyenlítés 3-as hengersor", "%", -100, 100},
    {0x07, 0, "M1, PID 07: Hosszútávú üzemanyag korrekció (1-es hengersor)", "Hosz.t. B1", "Hosszú távú üzemanyag-kiegyenlítés 1-es hengersor", "%", -100, 100},
    {0x07, 1, "M1, PID 07: Hosszútávú üzemanyag korrekció (3-as hengersor)", "Hosz.t. B3", "Hosszú távú üzemanyag-kiegyenlítés 3-as hengersor", "%", -100, 100},
    {0x08, 0, "M1, PID 08: Rövidtávú üzemanyag korrekció (2-es hengersor)", "Röv.t. B2", "Rövid távú üzemanyag-kiegyenlítés 2-es hengersor", "%", -100, 100},
    {0x08, 1, "M1, PID 08: Rövidtávú üzemanyag korrekció (4-es hengersor)", "Röv.t. B4", "Rövid távú üzemanyag-kiegyenlítés 4-es hengersor", "%", -100, 100},
    {0x09, 0, "M1, PID 09: Hosszútávú üzemanyag korrekció (2-es hengersor)", "Hosz.t. B2", "Hosszú távú üzemanyag-kiegyenlítés 2-es hengersor", "%", -100, 100},
    {0x09, 1, "M1, PID 09: Hosszútávú üzemanyag korrekció (4-es hengersor)", "Hosz.t. B4", "Hosszú távú üzemanyag-kiegyenlítés 4-es hengersor", "%", -100, 100},
    {0x0A, 0, "M1, PID 0A: Üzemanyag nyomás", "Üa.nyomás", "Üzemanyag nyomás", "kPa", 0, 765},
    {0x0B, 0, "M1, PID 0B: Szívócsonyomás.", "MAP", "Szívócső nyomás", "kPa", 0, 255},
    {0x0C, 0, "M1, PID 0C: Fordulatszám", "Fordsz.", "Motor fordulatszám.", "1/min", 0, 10000},
    {0x0D, 0, "M1, PID 0D: Jármu sebesség", "Sebesség", "Jármű sebesség", "km/h", 0, 255},
    {0x0E, 0, "M1, PID 0E: Elogyújtási szög", "Előgyújtás", "Előgyújtás", "°", -64, 63.5},
    {0x0F, 0, "M1, PID 0F: Beszívott levego homérséklet", "Besz.lev.", "Beszívott levegő hőmérséklet.", "°C", -40, 215},
    {0x10, 0, "M1, PID 10: Légtömeg", "Légtömeg.", "Légtőmeg.", "g/s", 0, 655.35},
    {0x11, 0, "M1, PID 11: Fojtószelep helyzet", "Fojtósz.", "Fojtószelep helyzet.", "%", 0, 100},
    {0x12, 0, "M1, PID 12: Szekunder levego státusz", "Másodl.lev", "Másodlagos levegő vezérlés", "", 0, 4},
    {0x13, 0, "M1, PID 13: Lambda szonda elhelyezkedés", "Lambda sz.jelenlét", "Lambda szondák jelenléte.", "", 0, 255},
    {0x14, 0, "M1, PID 14: Lambda szonda (B1S1) - feszültség", "Lambda B1S1", "Lambda szonda B1S1", "V", 0, 1.275},
    {0x14, 1, "M1, PID 14: Lambda szonda (B1S1) - rövidt. üa. korrekció", "Üa.korr.B1S1", "Üzemanyag korrekció, Lambda szonda B1S1.", "%", -100, 100},
    {0x15, 0, "M1, PID 15: Lambda szonda (B1S2) - feszültség", "Lambda B1S2", "Lambda szonda B1S2", "V", 0, 1.275},
    {0x15, 1, "M1, PID 15: Lambda szonda (B1S2) - rövidt. üa. korrekció", "Üa.korr.B1S2", "Üzemanyag korrekció, Lambda szonda B1S2.", "%", -100, 100},
    {0x16, 0, "M1, PID 16: Lambda szonda (B1S3 v. B2S1) - feszültség", "Lambda B1S3", "Lambda szonda B1S3", "V", 0, 1.275},
    {0x16, 1, "M1, PID 16: Lambda szonda (B1S3 v. B2S1) - rövidt. üa. korrekció", "Üa.korr.B1S3", "Üzemanyag korrekció, Lambda szonda B1S3.", "%", -100, 100},
    {0x17, 0, "M1, PID 17: Lambda szonda (B1S4 v. B2S2) - feszültség", "Lambda B1S4", "Lambda szonda B1S4", "V", 0, 1.275},
    {0x17, 1, "M1, PID 17: Lambda szonda (B1S4 v. B2S2) - rövidt. üa. korrekció", "Üa.korr.B1S4", "Üzemanyag korrekció, Lambda szonda B1S4.", "%", -100, 100},
    {0x18, 0, "M1, PID 18: Lambda szonda (B2S1 v. B3S1) - feszültség", "Lambda B2S1", "Lambda szonda B2S1", "V", 0, 1.275},
    {0x18, 1, "M1, PID 18: Lambda szonda (B2S1 v. B3S1) - rövidt. üa. korrekció", "Üa.korr.B2S1", "Üzemanyag korrekció, Lambda szonda B2S1.", "%", -100, 100},
    {0x19, 0, "M1, PID 19: Lambda szonda (B2S2 v. B3S2) - feszültség", "Lambda B2S2", "Lambda szonda B2S2", "V", 0, 1.275},
    {0x19, 1, "M1, PID 19: Lambda szonda (B2S2 v. B3S2) - rövidt. üa. korrekció", "Üa.korr.B2S2", "Üzemanyag korrekció, Lambda szonda B2S2.", "%", -100, 100},
    {0x1A, 0, "M1, PID 1A: Lambda szonda (B2S3 v. B4S1) - feszültség", "Lambda B2S3", "Lambda szonda B2S3", "V", 0, 1.275},
    {0x1A, 1, "M1, PID 1A: Lambda szonda (B2S3 v. B4S1) - rövidt. üa. korrekció", "Üa.korr.B2S3", "Üzemanyag korrekció, Lambda szonda B2S3.", "%", -100, 100},
    {0x1B, 0, "M1, PID 1B: Lambda szonda (B2S4 v. B4S2) - feszültség", "Lambda B2S4", "Lambda szonda B2S4", "V", 0, 1.275},
    {0x1B, 1, "M1, PID 1B: Lambda szonda (B2S4 v. B4S2) - rövidt. üa. korrekció", "Üa.korr.B2S4", "Üzemanyag korrekció, Lambda szonda B2S4.", "%", -100, 100},
    {0x1C, 0, "M1, PID 1C: OBD típus", "OBD tip.", "OBD típusa.", "", 0, 10},
    {0x1D, 0, "M1, PID 1D: Lambda szonda elhelyezkedés", "Lambda sz.jelenlét", "Lambda szondák jelenléte.", "", 0, 255},
    {0x1E, 0, "M1, PID 1E: Power Take Off (PTO) status", "PTO státusz", "PTO státusz", "", 0, 255},
    {0x21, 0, "M1, PID 21: A MIL lámpa aktiválása óta megtett út.", "Megtett út", "Megtett út", "km", 0, 65535},
    {0x22, 0, "M1, PID 22: Relatív üzemanyag nyomás", "Üa. nyomás", "Relatív üzemanyag nyomás", "kPa", 0, 5177.265},
    {0x23, 0, "M1, PID 23: Dízel üzemanyag nyomás", "D.üa. nyomás", "Dízel üzemanyag nyomás", "kPa", 0, 655350},
    {0x24, 0, "M1, PID 24: Szélessávú Lambda szonda (B1S1) - Lambda arány", "Lambda B1S1", "Szélessávú Lambda szonda (B1S1) lambda érték", "", 0, 1.999},
    {0x24, 1, "M1, PID 24: Szélessávú Lambda szonda (B1S1) - szonda feszültség", "Szonda fesz.B1S1", "Szélessávú Lambda szonda (B1S1) feszültsége.", "V", 0, 7.999},
    {0x25, 0, "M1, PID 25: Szélessávú Lambda szonda (B1S2) - Lambda arány", "Lambda B1S2", "Szélessávú Lambda szonda (B1S2) lambda érték", "", 0, 1.999},
    {0x25, 1, "M1, PID 25: Szélessávú Lambda szonda (B1S2) - szonda feszültség", "Szonda fesz.B1S2", "Szélessávú Lambda szonda (B1S2) feszültsége.", "V", 0, 7.999},
    {0x26, 0, "M1, PID 26: Szélessávú Lambda szonda (B1S3 v. B2S1) - Lambda arány", "Lambda B1S3", "Szélessávú Lambda szonda (B1S3) lambda érték", "", 0, 1.999},
    {0x26, 1, "M1, PID 26: Szélessávú Lambda szonda (B1S3 v. B2S1) - szonda feszültség", "Szonda fesz.B1S3", "Szélessávú Lambda szonda (B1S3) feszültsége.", "V", 0, 7.999},
    {0x27, 0, "M1, PID 27: Szélessávú Lambda szonda (B1S4 v. B2S2) - Lambda arány", "Lambda B1S4", "Szélessávú Lambda szonda (B1S4) lambda érték", "", 0, 1.999},
    {0x27, 1, "M1, PID 27: Szélessávú Lambda szonda (B1S4 v. B2S2) - szonda feszültség", "Szonda fesz.B1S4", "Szélessávú Lambda szonda (B1S4) feszültsége.", "V", 0, 7.999},
    {0x28, 0, "M1, PID 28: Szélessávú Lambda szonda (B2S1 v. B3S1) - Lambda arány", "Lambda B2S1", "Szélessávú Lambda szonda (B2S1) lambda érték", "", 0, 1.999},
    {0x28, 1, "M1, PID 28: Szélessávú Lambda szonda (B2S1 v. B3S1) - szonda feszültség", "Szonda fesz.B2S1", "Szélessávú Lambda szonda (B2S1) feszültsége.", "V", 0, 7.999},
    {0x29, 0, "M1, PID 29: Szélessávú Lambda szonda (B2S2 v. B3S2) - Lambda arány", "Lambda B2S2", "Szélessávú Lambda szonda (B2S2) lambda érték", "", 0, 1.999},
    {0x29, 1, "M1, PID 29: Szélessávú Lambda szonda (B2S2 v. B3S2) - szonda feszültség", "Szonda fesz.B2S2", "Szélessávú Lambda szonda (B2S2) feszültsége.", "V", 0, 7.999},
    {0x2A, 0, "M1, PID 2A: Szélessávú Lambda szonda (B2S3 v. B4S1) - Lambda arány", "Lambda B2S3", "Szélessávú Lambda szonda (B2S3) lambda érték", "", 0, 1.999},
    {0x2A, 1, "M1, PID 2A: Szélessávú Lambda szonda (B2S3 v. B4S1) - szonda feszültség", "Szonda fesz.B2S3", "Szélessávú Lambda szonda (B2S3) feszültsége.", "V", 0, 7.999},
    {0x2B, 0, "M1, PID 2B: Szélessávú Lambda szonda (B2S4 v. B4S2) - Lambda arány", "Lambda B2S4", "Szélessávú Lambda szonda (B2S4) lambda érték", "", 0, 1.999},
    {0x2B, 1, "M1, PID 2B: Szélessávú Lambda szonda (B2S4 v. B4S2) - szonda feszültség", "Szonda fesz.B2S4", "Szélessávú Lambda szonda (B2S4) feszültsége.", "V", 0, 7.999},
    {0x34, 0, "M1, PID 34: Szélessávú Lambda szonda (B1S1) - Lambda arány", "Lambda B1S1", "Szélessávú Lambda szonda (B1S1) lambda érték", "", 0, 1.999},
    {0x34, 1, "M1, PID 34: Szélessávú Lambda szonda (B1S1) - szonda áram", "Szonda áram B1S1", "Szélessávú Lambda szonda (B1S1) árama.", "mA", -128, 127.996},
    {0x35, 0, "M1, PID 35: Szélessávú Lambda szonda (B1S2) - Lambda arány", "Lambda B1S2", "Szélessávú Lambda szonda (B1S2) lambda érték", "", 0, 1.999},
    {0x35, 1, "M1, PID 35: Szélessávú Lambda szonda (B1S2) - szonda áram", "Szonda áram B1S2", "Szélessávú Lambda szonda (B1S2) árama.", "mA", -128, 127.996},
    {0x36, 0, "M1, PID 36: Szélessávú Lambda szonda (B1S3 v. B2S1) - Lambda arány", "Lambda B1S3", "Szélessávú Lambda szonda (B1S3) lambda érték", "", 0, 1.999},
    {0x36, 1, "M1, PID 36: Szélessávú Lambda szonda (B1S3 v. B2S1) - szonda áram", "Szonda áram B1S3", "Szélessávú Lambda szonda (B1S3) árama.", "mA", -128, 127.996},
    {0x37, 0, "M1, PID 37: Szélessávú Lambda szonda (B1S4 v. B2S2) - Lambda arány", "Lambda B1S4", "Szélessávú Lambda szonda (B1S4) lambda érték", "", 0, 1.999},
    {0x37, 1, "M1, PID 37: Szélessávú Lambda szonda (B1S4 v. B2S2) - szonda áram", "Szonda áram B1S4", "Szélessávú Lambda szonda (B1S4) árama.", "mA", -128, 127.996},
    {0x38, 0, "M1, PID 38: Szélessávú Lambda szonda (B2S1 v. B3S1) - Lambda arány", "Lambda B2S1", "Szélessávú Lambda szonda (B2S1) lambda érték", "", 0, 1.999},
    {0x38, 1, "M1, PID 38: Szélessávú Lambda szonda (B2S1 v. B3S1) - szonda áram", "Szonda áram B2S1", "Szélessávú Lambda szonda (B2S1) árama.", "mA", -128, 127.996},
    {0x39, 0, "M1, PID 39: Szélessávú Lambda szonda (B2S2 v. B3S2) - Lambda arány", "Lambda B2S2", "Szélessávú Lambda szonda (B2S2) lambda érték", "", 0, 1.999},
    {0x39, 1, "M1, PID 39: Szélessávú Lambda szonda (B2S2 v. B3S2) - szonda áram", "Szonda áram B2S2", "Szélessávú Lambda szonda (B2S2) árama.", "mA", -128, 127.996},
    {0x3A, 0, "M1, PID 3A: Szélessávú Lambda szonda (B2S3 v. B4S1) - Lambda arány", "Lambda B2S3", "Szélessávú Lambda szonda (B2S3) lambda érték", "", 0, 1.999},
    {0x3A, 1, "M1, PID 3A: Szélessávú Lambda szonda (B2S3 v. B4S1) - szonda áram", "Szonda áram B2S3", "Szélessávú Lambda szonda (B2S3) árama.", "mA", -128, 127.996},
    {0x3B, 0, "M1, PID 3B: Szélessávú Lambda szonda (B2S4 v. B4S2) - Lambda arány", "Lambda B2S4", "Szélessávú Lambda szonda (B2S4) lambda érték", "", 0, 1.999},
    {0x3B, 1, "M1, PID 3B: Szélessávú Lambda szonda (B2S4 v. B4S2) - szonda áram", "Szonda áram B2S4", "Szélessávú Lambda szonda (B2S4) árama.", "mA", -128, 127.996},};

// The string table's form of a label beside what the control panel shows.
struct CorrectedLabel {
    // The text to look for, as it stands when its table is reached. In kRewordedLabels that is the
    // form with the accents already put back, such as "Szívócsőnyomás.", not the string table's
    // "Szívócsonyomás.".
    const char* asWritten;
    const char* shown;
};
// These entries may only put back ő and ű, and a written form must not already hold either letter:
// the test that undoes the accents turns every ő and ű back into o and u, and would then no longer
// arrive at the written form.
constexpr CorrectedLabel kCorrectedLabels[] = {
    {"M1, PID 05: Hutovíz homérséklet", "M1, PID 05: Hűtővíz hőmérséklet"},
    {"M1, PID 0B: Szívócsonyomás.", "M1, PID 0B: Szívócsőnyomás."},
    {"M1, PID 0D: Jármu sebesség", "M1, PID 0D: Jármű sebesség"},
    {"M1, PID 0E: Elogyújtási szög", "M1, PID 0E: Előgyújtási szög"},
    {"M1, PID 0F: Beszívott levego homérséklet", "M1, PID 0F: Beszívott levegő hőmérséklet"},
    {"M1, PID 12: Szekunder levego státusz", "M1, PID 12: Szekunder levegő státusz"},
};

// Labels whose words are set right after the accents: compound words written as
// one (or hyphenated where Hungarian spelling breaks a long compound), and no
// closing full stop, which only some labels had.
constexpr CorrectedLabel kRewordedLabels[] = {
    {"M1, PID 03: 1. Üzemanyag rendszer státusz.", "M1, PID 03: 1. Üzemanyag rendszer státusz"},
    {"M1, PID 03: 2. Üzemanyag rendszer státusz.", "M1, PID 03: 2. Üzemanyag rendszer státusz"},
    {"M1, PID 04: Számított terhelés érték.", "M1, PID 04: Számított terhelés érték"},
    {"M1, PID 0A: Üzemanyag nyomás", "M1, PID 0A: Üzemanyagnyomás"},
    {"M1, PID 0B: Szívócsőnyomás.", "M1, PID 0B: Szívócsőnyomás"},
    {"M1, PID 0D: Jármű sebesség", "M1, PID 0D: Járműsebesség"},
    {"M1, PID 11: Fojtószelep helyzet", "M1, PID 11: Fojtószelephelyzet"},
    {"M1, PID 21: A MIL lámpa aktiválása óta megtett út.", "M1, PID 21: A MIL lámpa aktiválása óta megtett út"},
    {"M1, PID 22: Relatív üzemanyag nyomás", "M1, PID 22: Relatív üzemanyagnyomás"},
    {"M1, PID 23: Dízel üzemanyag nyomás", "M1, PID 23: Dízelüzemanyag-nyomás"},
};

// Looks the whole label up in one table and gives its replacement. A label without an entry comes
// back unchanged, which lets the tables be chained without each one listing every label.
std::string corrected(std::span<const CorrectedLabel> table, std::string label) {
    for (const CorrectedLabel& entry : table) {
        // The label is a std::string, so this compares the characters and not the pointers. Only a
        // complete match counts; a part of a label is not replaced.
        if (entry.asWritten == label) return entry.shown;
    }
    return label;
}

// The one label written in English.
constexpr CorrectedLabel kTranslatedLabels[] = {
    {"M1, PID 1E: Power Take Off (PTO) status", "M1, PID 1E: Mellékhajtás (PTO) állapota"},
};

// Applies the tables from the inside out: accents, then wording, then translation. PID 0B needs
// the first two: "Szívócsonyomás." becomes "Szívócsőnyomás." and then "Szívócsőnyomás". With the
// first two swapped, the wording table would not recognise the label without its accent, and the
// closing stop would stay.
std::string shownLabel(const char* asWritten) {
    return corrected(kTranslatedLabels, corrected(kRewordedLabels, corrected(kCorrectedLabels, asWritten)));
}

// Walks the table and the catalogue side by side, so a missing, additional or misplaced item fails
// as surely as a wrong text.
TEST(ObdCatalogue, HoldsTheEightyItemsInOrderWithTheirTexts) {
    const auto items = obdcatalogue::items();
    // Equal sizes are a condition for the loop, which uses one index for both; a mismatch ends the
    // test before it can read past the end of kTable.
    ASSERT_EQ(std::size(kTable), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Names the row in each failure message, since the same expectations run for 80 rows.
        SCOPED_TRACE(kTable[i].label);
        const ObdCatalogueItem& item = items[i];
        EXPECT_EQ(item.pid, kTable[i].pid);
        EXPECT_EQ(item.valueIndex, kTable[i].index);
        // The catalogue's bytes are converted to UTF-8 first, because the literals here are UTF-8
        // and an accented letter has different bytes in the two encodings.
        EXPECT_EQ(cp1250ToUtf8(item.label.view()), shownLabel(kTable[i].label));
        EXPECT_EQ(cp1250ToUtf8(item.shortName.view()), kTable[i].shortName);
        EXPECT_EQ(cp1250ToUtf8(item.description.view()), kTable[i].description);
        EXPECT_EQ(cp1250ToUtf8(item.unit.view()), kTable[i].unit);
        // The limits are compared exactly, without a tolerance. This holds as long as the
        // catalogue keeps the same decimal values as doubles; 655.35 kept as a float, for example,
        // would no longer be equal.
        EXPECT_EQ(item.lowerEnd, kTable[i].lower);
        EXPECT_EQ(item.upperEnd, kTable[i].upper);
    }
}

// Works backwards from the shown label, so the check does not depend on corrected() or on the
// order of the tables.
TEST(ObdCatalogue, CorrectedLabelsDifferOnlyInTheLostAccents) {
    // Each corrected label is the written one with o -> ő and u -> ű where the
    // accent was lost, and it is the one the catalogue shows.
    for (const CorrectedLabel& corrected : kCorrectedLabels) {
        SCOPED_TRACE(corrected.shown);
        std::string back = corrected.shown;
        // The first pair spells out its type, and the list takes its element type from it; the
        // second can then be plain braces. Only the lower-case letters are undone.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"ő", "o"}, {"ű", "u"}}) {
            // Each search starts again from the front and ends because the replacement never
            // contains the letter searched for. The length comes from the string, as ő and ű take
            // two bytes in UTF-8. "Hűtővíz hőmérséklet" becomes "Hűtovíz homérséklet" in the first
            // round and "Hutovíz homérséklet" in the second.
            for (std::size_t at = back.find(from); at != std::string::npos; at = back.find(from)) back.replace(at, from.size(), to);
        }
        EXPECT_EQ(back, corrected.asWritten);
        // Rejects an entry that corrects nothing. One side is made a std::string because two plain
        // char pointers would be compared by address.
        EXPECT_NE(std::string(corrected.shown), corrected.asWritten);
        bool found = false;
        // Searches for the fully processed label rather than corrected.shown, since the wording
        // table changes some of these again: PID 0D has "Jármű sebesség" here but "Járműsebesség"
        // in the catalogue.
        for (const ObdCatalogueItem& item : obdcatalogue::items()) found = found || cp1250ToUtf8(item.label.view()) == shownLabel(corrected.asWritten);
        EXPECT_TRUE(found);
    }
}

TEST(ObdCatalogue, RewordedLabelsChangeOnlySpacesHyphensAndTheClosingStop) {
    // Reduces a label to what rewording must leave alone. "Dízel üzemanyag nyomás" and
    // "Dízelüzemanyag-nyomás" both end as "Dízelüzemanyagnyomás", while a changed letter would
    // still show.
    const auto letters = [](std::string text) {
        // Takes off one stop, and only at the very end, so the one in "1. Üzemanyag" stays and is
        // compared. The test for an empty text comes first because back() needs at least one
        // character.
        if (!text.empty() && text.back() == '.') text.pop_back();
        // Removing single bytes cannot damage an accented letter: in UTF-8 each byte of such a
        // letter is above the ASCII range and never equals a space or a hyphen.
        std::erase_if(text, [](char c) { return c == ' ' || c == '-'; });
        return text;
    };
    for (const CorrectedLabel& reworded : kRewordedLabels) {
        SCOPED_TRACE(reworded.shown);
        EXPECT_NE(std::string(reworded.shown), reworded.asWritten);
        EXPECT_EQ(letters(reworded.shown), letters(reworded.asWritten));
    }
    // Goes through the whole catalogue, not just the reworded labels, so a new item whose label
    // ends in a stop fails here even if it has no entry in the table.
    for (const ObdCatalogueItem& item : obdcatalogue::items()) {
        EXPECT_NE(item.label.view().back(), '.') << cp1250ToUtf8(item.label.view());
    }
}

// Compares raw bytes without cp1250ToUtf8(), so a fault shared by the stored texts and the
// converter could not hide here as it could in the table comparison.
TEST(ObdCatalogue, TextsAreCp1250Bytes) {
    const ObdCatalogueItem* coolant = obdcatalogue::find(0x05, 0);
    // Must stop the test on null, as the pointer is dereferenced right below.
    ASSERT_NE(coolant, nullptr);
    // In CP1250 ű is FB, ő is F5, í is ED and é is E9. No hex digit follows any of these escapes,
    // so this literal needs no split, unlike the unit, where C would be read as part of the
    // number.
    EXPECT_EQ(coolant->description.view(), "H\xfbt\xf5v\xedz h\xf5m\xe9rs\xe9klet.");
    EXPECT_EQ(coolant->unit.view(), "\xb0" "C");
    EXPECT_EQ(coolant->shortName.view(), "Tv\xedz");
}

TEST(ObdCatalogue, FindsByPidAndValueIndex) {
    // Compares addresses: find() has to return a pointer to the item within the catalogue's own
    // storage, not to a copy, and items() has to give the same storage on each call.
    EXPECT_EQ(obdcatalogue::find(0x0C, 0), &obdcatalogue::items()[18]);
    EXPECT_EQ(obdcatalogue::find(0x3B, 1), &obdcatalogue::items()[79]);
    // Both halves of the key must match. PID 0x0C exists but only with index 0, PID 0x02 is not in
    // the catalogue, and PID zero finds nothing; each gives null.
    EXPECT_EQ(obdcatalogue::find(0x0C, 1), nullptr);
    EXPECT_EQ(obdcatalogue::find(0x02, 0), nullptr);
    EXPECT_EQ(obdcatalogue::find(0, 0), nullptr);
}

// Fills a definition from each row and reads it back through its byte image, which checks the
// position of every field as well as its content.
TEST(ObdCatalogue, AssignFillsTheDefinitionImageFromEveryItem) {
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.label);
        // A new definition for each row, so that no text left from the row before can make a check
        // pass.
        ObdPanelDefinition definition;
        ASSERT_TRUE(obdcatalogue::assign(definition, row.pid, row.index));
        std::array<std::uint8_t, ObdPanelDefinition::kBytes> image{};
        definition.writeTo(image.data());
        EXPECT_EQ(image[0], row.pid);
        EXPECT_EQ(image[1], row.index);
        // Reads a text from its offset up to the first zero byte, so each text must be closed by a
        // zero within its own space. The short name has the 21 bytes from 2 to 22, which is room
        // for 20 characters and the zero.
        const auto field = [&image](std::size_t at) { return std::string(reinterpret_cast<const char*>(image.data() + at)); };
        EXPECT_EQ(cp1250ToUtf8(field(2)), row.shortName);
        EXPECT_EQ(cp1250ToUtf8(field(23)), row.description);
        // Each limit takes eight little-endian bytes, the upper from 84 to 91 and the lower from
        // 92 to 99, and the unit's text follows directly at 100. Swapping the two reads would
        // exchange the ends of the range.
        EXPECT_EQ(le::getF64(image.data() + 84), row.upper);
        EXPECT_EQ(le::getF64(image.data() + 92), row.lower);
        EXPECT_EQ(cp1250ToUtf8(field(100)), row.unit);
    }
}

// PID zero is refused as a whole: the result is false and the value index 3 is not taken over
// either.
TEST(ObdCatalogue, AssignOfPidZeroChangesNothing) {
    ObdPanelDefinition definition;
    // Filled with a real item first, since on a fresh definition a reset would look the same as no
    // change.
    ASSERT_TRUE(obdcatalogue::assign(definition, 0x0C, 0));
    const ObdPanelDefinition before = definition;
    EXPECT_FALSE(obdcatalogue::assign(definition, 0, 3));
    EXPECT_EQ(definition, before);
}

// The result is true although the catalogue has no such pair, so it does not tell whether an item
// was found. The caller gets the PID and index it asked for, with default texts in place of an
// item's.
TEST(ObdCatalogue, AssignOfAnUnknownPairKeepsItWithTheResetTexts) {
    ObdPanelDefinition definition;
    ASSERT_TRUE(obdcatalogue::assign(definition, 0x0C, 0));
    EXPECT_TRUE(obdcatalogue::assign(definition, 0x02, 1));
    EXPECT_EQ(definition.pid, 0x02);
    EXPECT_EQ(definition.valueIndex, 1);
    // The definition held PID 0x0C before, so "Fordsz." and "1/min" must have given way to "OBD"
    // and an empty unit; otherwise the new PID would be shown under the old item's name.
    EXPECT_EQ(obdText(definition.shortName), "OBD");
    EXPECT_EQ(obdText(definition.unit), "");
    EXPECT_EQ(definition.upperEnd, 10000.0);
    EXPECT_EQ(definition.lowerEnd, 0.0);
}

}  // namespace
}  // namespace kvx
