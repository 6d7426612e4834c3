/*
 * Holds a fixed table of the Mode 01 values that can be shown and fills a row's definition from
 * it. One PID can carry several values, so a table entry is identified by PID and value index
 * together; PID 0x14, for instance, has a voltage at index 0 and a fuel correction at index 1.
 * Lookups by that pair all go through one linear search, which serves both the number of decimals
 * and the filling of a definition. The table is constant, so lookups change no shared state, and
 * the only object written to is the definition that the caller passes in.
 */
#include "obd/ObdCatalogue.h"

#include <array>

namespace kvx::obdcatalogue {
namespace {

// PID, value index, check box label, short name, description, unit, lower and upper end of range,
// decimals shown.
constexpr std::array<ObdCatalogueItem, kItems> kCatalogue = {{
    {0x01, 0, "M1, PID 01: Tárolt hibák száma", "DTC", "Tárolt hibák száma.", "", 0, 128, 0},
    {0x01, 1, "M1, PID 01: MIL állapot", "MIL", "MIL állapot.", "", 0, 1, 0},
    {0x01, 2, "M1, PID 01: RI támogatott", "RI tám.", "RI támogatott.", "", 0, 2048, 0},
    {0x01, 3, "M1, PID 01: RI végrehajtott", "RI végr.", "RI végrehajtott.", "", 0, 2048, 0},
    {0x03, 0, "M1, PID 03: 1. Üzemanyag rendszer státusz", "1.üa.stát.", "1.üzemanyag rendszer státusz.", "", 0, 32, 0},
    {0x03, 1, "M1, PID 03: 2. Üzemanyag rendszer státusz", "2.üa.stát.", "2.üzemanyag rendszer státusz.", "", 0, 32, 0},
    {0x04, 0, "M1, PID 04: Számított terhelés érték", "Terhelés", "Számított terhelés.", "%", 0, 100, 1},
    {0x05, 0, "M1, PID 05: Hűtővíz hőmérséklet", "Tvíz", "Hűtővíz hőmérséklet.", "°C", -40, 215, 0},
    {0x06, 0, "M1, PID 06: Rövidtávú üzemanyag korrekció (1-es hengersor)", "Röv.t. B1", "Rövid távú üzemanyag-kiegyenlítés 1-es hengersor", "%", -100, 100, 1},
    {0x06, 1, "M1, PID 06: Rövidtávú üzemanyag korrekció (3-as hengersor)", "Röv.t. B3", "Rövid távú üzemanyag-kiegyenlítés 3-as hengersor", "%", -100, 100, 1},
    {0x07, 0, "M1, PID 07: Hosszútávú üzemanyag korrekció (1-es hengersor)", "Hosz.t. B1", "Hosszú távú üzemanyag-kiegyenlítés 1-es hengersor", "%", -100, 100, 1},
    {0x07, 1, "M1, PID 07: Hosszútávú üzemanyag korrekció (3-as hengersor)", "Hosz.t. B3", "Hosszú távú üzemanyag-kiegyenlítés 3-as hengersor", "%", -100, 100, 1},
    {0x08, 0, "M1, PID 08: Rövidtávú üzemanyag korrekció (2-es hengersor)", "Röv.t. B2", "Rövid távú üzemanyag-kiegyenlítés 2-es hengersor", "%", -100, 100, 1},
    {0x08, 1, "M1, PID 08: Rövidtávú üzemanyag korrekció (4-es hengersor)", "Röv.t. B4", "Rövid távú üzemanyag-kiegyenlítés 4-es hengersor", "%", -100, 100, 1},
    {0x09, 0, "M1, PID 09: Hosszútávú üzemanyag korrekció (2-es hengersor)", "Hosz.t. B2", "Hosszú távú üzemanyag-kiegyenlítés 2-es hengersor", "%", -100, 100, 1},
    {0x09, 1, "M1, PID 09: Hosszútávú üzemanyag korrekció (4-es hengersor)", "Hosz.t. B4", "Hosszú távú üzemanyag-kiegyenlítés 4-es hengersor", "%", -100, 100, 1},
    {0x0A, 0, "M1, PID 0A: Üzemanyagnyomás", "Üa.nyomás", "Üzemanyag nyomás", "kPa", 0, 765, 0},
    {0x0B, 0, "M1, PID 0B: Szívócsőnyomás", "MAP", "Szívócső nyomás", "kPa", 0, 255, 0},
    {0x0C, 0, "M1, PID 0C: Fordulatszám", "Fordsz.", "Motor fordulatszám.", "1/min", 0, 10000, 0},
    {0x0D, 0, "M1, PID 0D: Járműsebesség", "Sebesség", "Jármű sebesség", "km/h", 0, 255, 0},
    {0x0E, 0, "M1, PID 0E: Előgyújtási szög", "Előgyújtás", "Előgyújtás", "°", -64, 63.5, 1},
    {0x0F, 0, "M1, PID 0F: Beszívott levegő hőmérséklet", "Besz.lev.", "Beszívott levegő hőmérséklet.", "°C", -40, 215, 0},
    {0x10, 0, "M1, PID 10: Légtömeg", "Légtömeg.", "Légtőmeg.", "g/s", 0, 655.35, 2},
    {0x11, 0, "M1, PID 11: Fojtószelephelyzet", "Fojtósz.", "Fojtószelep helyzet.", "%", 0, 100, 1},
    {0x12, 0, "M1, PID 12: Szekunder levegő státusz", "Másodl.lev", "Másodlagos levegő vezérlés", "", 0, 4, 0},
    {0x13, 0, "M1, PID 13: Lambda szonda elhelyezkedés", "Lambda sz.jelenlét", "Lambda szondák jelenléte.", "", 0, 255, 0},
    {0x14, 0, "M1, PID 14: Lambda szonda (B1S1) - feszültség", "Lambda B1S1", "Lambda szonda B1S1", "V", 0, 1.275, 3},
    {0x14, 1, "M1, PID 14: Lambda szonda (B1S1) - rövidt. üa. korrekció", "Üa.korr.B1S1", "Üzemanyag korrekció, Lambda szonda B1S1.", "%", -100, 100, 1},
    {0x15, 0, "M1, PID 15: Lambda szonda (B1S2) - feszültség", "Lambda B1S2", "Lambda szonda B1S2", "V", 0, 1.275, 3},
    {0x15, 1, "M1, PID 15: Lambda szonda (B1S2) - rövidt. üa. korrekció", "Üa.korr.B1S2", "Üzemanyag korrekció, Lambda szonda B1S2.", "%", -100, 100, 1},
    {0x16, 0, "M1, PID 16: Lambda szonda (B1S3 v. B2S1) - feszültség", "Lambda B1S3", "Lambda szonda B1S3", "V", 0, 1.275, 3},
    {0x16, 1, "M1, PID 16: Lambda szonda (B1S3 v. B2S1) - rövidt. üa. korrekció", "Üa.korr.B1S3", "Üzemanyag korrekció, Lambda szonda B1S3.", "%", -100, 100, 1},
    {0x17, 0, "M1, PID 17: Lambda szonda (B1S4 v. B2S2) - feszültség", "Lambda B1S4", "Lambda szonda B1S4", "V", 0, 1.275, 3},
    {0x17, 1, "M1, PID 17: Lambda szonda (B1S4 v. B2S2) - rövidt. üa. korrekció", "Üa.korr.B1S4", "Üzemanyag korrekció, Lambda szonda B1S4.", "%", -100, 100, 1},
    {0x18, 0, "M1, PID 18: Lambda szonda (B2S1 v. B3S1) - feszültség", "Lambda B2S1", "Lambda szonda B2S1", "V", 0, 1.275, 3},
    {0x18, 1, "M1, PID 18: Lambda szonda (B2S1 v. B3S1) - rövidt. üa. korrekció", "Üa.korr.B2S1", "Üzemanyag korrekció, Lambda szonda B2S1.", "%", -100, 100, 1},
    {0x19, 0, "M1, PID 19: Lambda szonda (B2S2 v. B3S2) - feszültség", "Lambda B2S2", "Lambda szonda B2S2", "V", 0, 1.275, 3},
    {0x19, 1, "M1, PID 19: Lambda szonda (B2S2 v. B3S2) - rövidt. üa. korrekció", "Üa.korr.B2S2", "Üzemanyag korrekció, Lambda szonda B2S2.", "%", -100, 100, 1},
    {0x1A, 0, "M1, PID 1A: Lambda szonda (B2S3 v. B4S1) - feszültség", "Lambda B2S3", "Lambda szonda B2S3", "V", 0, 1.275, 3},
    {0x1A, 1, "M1, PID 1A: Lambda szonda (B2S3 v. B4S1) - rövidt. üa. korrekció", "Üa.korr.B2S3", "Üzemanyag korrekció, Lambda szonda B2S3.", "%", -100, 100, 1},
    {0x1B, 0, "M1, PID 1B: Lambda szonda (B2S4 v. B4S2) - feszültség", "Lambda B2S4", "Lambda szonda B2S4", "V", 0, 1.275, 3},
    {0x1B, 1, "M1, PID 1B: Lambda szonda (B2S4 v. B4S2) - rövidt. üa. korrekció", "Üa.korr.B2S4", "Üzemanyag korrekció, Lambda szonda B2S4.", "%", -100, 100, 1},
    {0x1C, 0, "M1, PID 1C: OBD típus", "OBD tip.", "OBD típusa.", "", 0, 10, 0},
    {0x1D, 0, "M1, PID 1D: Lambda szonda elhelyezkedés", "Lambda sz.jelenlét", "Lambda szondák jelenléte.", "", 0, 255, 0},
    {0x1E, 0, "M1, PID 1E: Mellékhajtás (PTO) állapota", "PTO státusz", "PTO státusz", "", 0, 255, 0},
    {0x21, 0, "M1, PID 21: A MIL lámpa aktiválása óta megtett út", "Megtett út", "Megtett út", "km", 0, 65535, 0},
    {0x22, 0, "M1, PID 22: Relatív üzemanyagnyomás", "Üa. nyomás", "Relatív üzemanyag nyomás", "kPa", 0, 5177.265, 2},
    {0x23, 0, "M1, PID 23: Dízelüzemanyag-nyomás", "D.üa. nyomás", "Dízel üzemanyag nyomás", "kPa", 0, 655350, 0},
    {0x24, 0, "M1, PID 24: Szélessávú Lambda szonda (B1S1) - Lambda arány", "Lambda B1S1", "Szélessávú Lambda szonda (B1S1) lambda érték", "", 0, 1.999, 4},
    {0x24, 1, "M1, PID 24: Szélessávú Lambda szonda (B1S1) - szonda feszültség", "Szonda fesz.B1S1", "Szélessávú Lambda szonda (B1S1) feszültsége.", "V", 0, 7.999, 4},
    {0x25, 0, "M1, PID 25: Szélessávú Lambda szonda (B1S2) - Lambda arány", "Lambda B1S2", "Szélessávú Lambda szonda (B1S2) lambda érték", "", 0, 1.999, 4},
    {0x25, 1, "M1, PID 25: Szélessávú Lambda szonda (B1S2) - szonda feszültség", "Szonda fesz.B1S2", "Szélessávú Lambda szonda (B1S2) feszültsége.", "V", 0, 7.999, 4},
    {0x26, 0, "M1, PID 26: Szélessávú Lambda szonda (B1S3 v. B2S1) - Lambda arány", "Lambda B1S3", "Szélessávú Lambda szonda (B1S3) lambda érték", "", 0, 1.999, 4},
    {0x26, 1, "M1, PID 26: Szélessávú Lambda szonda (B1S3 v. B2S1) - szonda feszültség", "Szonda fesz.B1S3", "Szélessávú Lambda szonda (B1S3) feszültsége.", "V", 0, 7.999, 4},
    {0x27, 0, "M1, PID 27: Szélessávú Lambda szonda (B1S4 v. B2S2) - Lambda arány", "Lambda B1S4", "Szélessávú Lambda szonda (B1S4) lambda érték", "", 0, 1.999, 4},
    {0x27, 1, "M1, PID 27: Szélessávú Lambda szonda (B1S4 v. B2S2) - szonda feszültség", "Szonda fesz.B1S4", "Szélessávú Lambda szonda (B1S4) feszültsége.", "V", 0, 7.999, 4},
    {0x28, 0, "M1, PID 28: Szélessávú Lambda szonda (B2S1 v. B3S1) - Lambda arány", "Lambda B2S1", "Szélessávú Lambda szonda (B2S1) lambda érték", "", 0, 1.999, 4},
    {0x28, 1, "M1, PID 28: Szélessávú Lambda szonda (B2S1 v. B3S1) - szonda feszültség", "Szonda fesz.B2S1", "Szélessávú Lambda szonda (B2S1) feszültsége.", "V", 0, 7.999, 4},
    {0x29, 0, "M1, PID 29: Szélessávú Lambda szonda (B2S2 v. B3S2) - Lambda arány", "Lambda B2S2", "Szélessávú Lambda szonda (B2S2) lambda érték", "", 0, 1.999, 4},
    {0x29, 1, "M1, PID 29: Szélessávú Lambda szonda (B2S2 v. B3S2) - szonda feszültség", "Szonda fesz.B2S2", "Szélessávú Lambda szonda (B2S2) feszültsége.", "V", 0, 7.999, 4},
    {0x2A, 0, "M1, PID 2A: Szélessávú Lambda szonda (B2S3 v. B4S1) - Lambda arány", "Lambda B2S3", "Szélessávú Lambda szonda (B2S3) lambda érték", "", 0, 1.999, 4},
    {0x2A, 1, "M1, PID 2A: Szélessávú Lambda szonda (B2S3 v. B4S1) - szonda feszültség", "Szonda fesz.B2S3", "Szélessávú Lambda szonda (B2S3) feszültsége.", "V", 0, 7.999, 4},
    {0x2B, 0, "M1, PID 2B: Szélessávú Lambda szonda (B2S4 v. B4S2) - Lambda arány", "Lambda B2S4", "Szélessávú Lambda szonda (B2S4) lambda érték", "", 0, 1.999, 4},
    {0x2B, 1, "M1, PID 2B: Szélessávú Lambda szonda (B2S4 v. B4S2) - szonda feszültség", "Szonda fesz.B2S4", "Szélessávú Lambda szonda (B2S4) feszültsége.", "V", 0, 7.999, 4},
    {0x34, 0, "M1, PID 34: Szélessávú Lambda szonda (B1S1) - Lambda arány", "Lambda B1S1", "Szélessávú Lambda szonda (B1S1) lambda érték", "", 0, 1.999, 4},
    {0x34, 1, "M1, PID 34: Szélessávú Lambda szonda (B1S1) - szonda áram", "Szonda áram B1S1", "Szélessávú Lambda szonda (B1S1) árama.", "mA", -128, 127.996, 3},
    {0x35, 0, "M1, PID 35: Szélessávú Lambda szonda (B1S2) - Lambda arány", "Lambda B1S2", "Szélessávú Lambda szonda (B1S2) lambda érték", "", 0, 1.999, 4},
    {0x35, 1, "M1, PID 35: Szélessávú Lambda szonda (B1S2) - szonda áram", "Szonda áram B1S2", "Szélessávú Lambda szonda (B1S2) árama.", "mA", -128, 127.996, 3},
    {0x36, 0, "M1, PID 36: Szélessávú Lambda szonda (B1S3 v. B2S1) - Lambda arány", "Lambda B1S3", "Szélessávú Lambda szonda (B1S3) lambda érték", "", 0, 1.999, 4},
    {0x36, 1, "M1, PID 36: Szélessávú Lambda szonda (B1S3 v. B2S1) - szonda áram", "Szonda áram B1S3", "Szélessávú Lambda szonda (B1S3) árama.", "mA", -128, 127.996, 3},
    {0x37, 0, "M1, PID 37: Szélessávú Lambda szonda (B1S4 v. B2S2) - Lambda arány", "Lambda B1S4", "Szélessávú Lambda szonda (B1S4) lambda érték", "", 0, 1.999, 4},
    {0x37, 1, "M1, PID 37: Szélessávú Lambda szonda (B1S4 v. B2S2) - szonda áram", "Szonda áram B1S4", "Szélessávú Lambda szonda (B1S4) árama.", "mA", -128, 127.996, 3},
    {0x38, 0, "M1, PID 38: Szélessávú Lambda szonda (B2S1 v. B3S1) - Lambda arány", "Lambda B2S1", "Szélessávú Lambda szonda (B2S1) lambda érték", "", 0, 1.999, 4},
    {0x38, 1, "M1, PID 38: Szélessávú Lambda szonda (B2S1 v. B3S1) - szonda áram", "Szonda áram B2S1", "Szélessávú Lambda szonda (B2S1) árama.", "mA", -128, 127.996, 3},
    {0x39, 0, "M1, PID 39: Szélessávú Lambda szonda (B2S2 v. B3S2) - Lambda arány", "Lambda B2S2", "Szélessávú Lambda szonda (B2S2) lambda érték", "", 0, 1.999, 4},
    {0x39, 1, "M1, PID 39: Szélessávú Lambda szonda (B2S2 v. B3S2) - szonda áram", "Szonda áram B2S2", "Szélessávú Lambda szonda (B2S2) árama.", "mA", -128, 127.996, 3},
    {0x3A, 0, "M1, PID 3A: Szélessávú Lambda szonda (B2S3 v. B4S1) - Lambda arány", "Lambda B2S3", "Szélessávú Lambda szonda (B2S3) lambda érték", "", 0, 1.999, 4},
    {0x3A, 1, "M1, PID 3A: Szélessávú Lambda szonda (B2S3 v. B4S1) - szonda áram", "Szonda áram B2S3", "Szélessávú Lambda szonda (B2S3) árama.", "mA", -128, 127.996, 3},
    {0x3B, 0, "M1, PID 3B: Szélessávú Lambda szonda (B2S4 v. B4S2) - Lambda arány", "Lambda B2S4", "Szélessávú Lambda szonda (B2S4) lambda érték", "", 0, 1.999, 4},
    {0x3B, 1, "M1, PID 3B: Szélessávú Lambda szonda (B2S4 v. B4S2) - szonda áram", "Szonda áram B2S4", "Szélessávú Lambda szonda (B2S4) árama.", "mA", -128, 127.996, 3},
}};

}  // namespace

// Gives the whole table in its written order, ascending by PID and then by value index, which
// suits a caller that lists the values. The span refers to the table itself rather than to a copy;
// the table has static storage, so the span and pointers to its items stay valid for the whole run
// of the program. Its length is part of the type, so a loop over it needs no separate count.
std::span<const ObdCatalogueItem, kItems> items() { return kCatalogue; }

// Walks the table from the start and returns the first item on which both keys agree. No pair
// occurs twice among the rows, so their order does not affect the result; a new row with an
// existing pair would never be found here, though items() would still list it. Example: (0x0C, 0)
// finds the engine speed row with its range of 0 to 10000, while (0x0C, 1) finds nothing because
// that PID has a single value.
const ObdCatalogueItem* find(std::uint8_t pid, std::uint8_t valueIndex) {
    for (const ObdCatalogueItem& item : kCatalogue) {
        // Comparing the PID alone would return index 0 for every value of a PID: a request for the
        // probe current (0x34, 1) would get the lambda ratio row. The address is that of the
        // table's own item, because the loop variable is a reference.
        if (item.pid == pid && item.valueIndex == valueIndex) return &item;
    }
    // A PID or index without a row is an ordinary outcome, not an error, so callers have to test
    // the pointer before they use it.
    return nullptr;
}

// Looks the pair up with find() and returns how many digits to show after the decimal point.
// Examples: the mass air flow (0x10, 0) gives 2, the lambda ratio (0x24, 0) gives 4 and the
// coolant temperature (0x05, 0) gives 0. The number is not copied into a definition by assign(),
// so code that formats a row's value can ask here with the PID and value index which the
// definition keeps.
int decimals(std::uint8_t pid, std::uint8_t valueIndex) {
    const ObdCatalogueItem* item = find(pid, valueIndex);
    // A pair without a row is treated as a whole number. The 0 therefore does not tell an unknown
    // pair from a known one shown without decimals; a caller that needs the difference has to use
    // find().
    return item == nullptr ? 0 : item->decimals;
}

// Makes the definition describe one value of one PID and returns whether it did so. The fields are
// replaced one after another without a lock, so nobody else may read the definition meanwhile: a
// reader could see the new PID together with the default range. Example: (0x05, 0) leaves the
// short name "Tvíz", the unit "°C" and the range -40 to 215. The item's check box label and
// decimals are not copied, and neither the row's place, its colour nor its active flag is touched,
// since those lie outside the definition.
bool assign(ObdPanelDefinition& definition, std::uint8_t pid, std::uint8_t valueIndex) {
    // PID 0 stands for a row without an assigned value, which OBDChannel::shows() does not draw.
    // The test comes before the reset, so a refused call leaves the earlier definition as it was.
    if (pid == 0) return false;
    // The reset has to come first: it would wipe the PID and index if it ran after them. It also
    // removes the names, unit and range of the previous value, which would otherwise remain under
    // the new PID when the table has no row for it.
    definition.reset();
    definition.pid = pid;
    definition.valueIndex = valueIndex;
    // The table only adds texts and a range. A PID it does not list, such as 0x5C, is still
    // assigned and keeps what the reset left, by OBDChannel's description the names "OBD", no unit
    // and the range 0 to 10000.
    if (const ObdCatalogueItem* item = find(pid, valueIndex)) {
        setObdText(definition.shortName, item->shortName.view());
        setObdText(definition.description, item->description.view());
        setObdText(definition.unit, item->unit.view());
        // Both ends come from the same row and belong together. The lower end may be negative, as
        // in -64 to 63.5 for the ignition advance, so code that scales by the range must subtract
        // it and not assume a start at zero.
        definition.lowerEnd = item->lowerEnd;
        definition.upperEnd = item->upperEnd;
    }
    // True means that the PID was accepted, not that the table knew the pair; only PID 0 gives
    // false.
    return true;
}

}  // namespace kvx::obdcatalogue
