/*
 * Sets the ends and the range mode of OBD value rows, and turns the set of automatic rows into a
 * bit mask that is kept in the settings. The ends sit in a row's definition and the mode in the
 * row itself, so catalogue and typed choices write both through one helper. For an opened
 * recording the mode is worked out again from the stored ends, and the mask is laid over that
 * result.
 */
#include "obd/ObdRowRanges.h"

#include <charconv>
#include <cmath>
#include <string>

#include "obd/ObdCatalogue.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace kvx {
namespace {

// The catalogue's ends of the row's value, or the reset ends for a value it does not know.
ObdRowRange catalogueEnds(const OBDChannel& row) {
    const ObdPanelDefinition& d = row.definition();
    if (const ObdCatalogueItem* item = obdcatalogue::find(d.pid, d.valueIndex))
        return {ObdRangeMode::Catalogue, item->lowerEnd, item->upperEnd};
    return {ObdRangeMode::Catalogue, ObdPanelDefinition::kResetLowerEnd, ObdPanelDefinition::kResetUpperEnd};
}

void setEnds(OBDChannel& row, const ObdRowRange& range) {
    row.definition().lowerEnd = range.lower;
    row.definition().upperEnd = range.upper;
    row.setRangeMode(range.mode);
}

}  // namespace

void ObdRowRanges::chooseCatalogue(OBDChannel& row) { setEnds(row, catalogueEnds(row)); }

// Writes no ends: the definition keeps the ones it had.
void ObdRowRanges::chooseAutomatic(OBDChannel& row) { row.setRangeMode(ObdRangeMode::Automatic); }

bool ObdRowRanges::chooseCustom(OBDChannel& row, double lower, double upper) {
    // Equal ends are refused too, so an accepted range has a width above zero.
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(lower < upper)) return false;
    setEnds(row, {ObdRangeMode::Custom, lower, upper});
    return true;
}

void ObdRowRanges::classifyOpened(std::span<OBDChannel, kObdRows> rows, std::uint8_t automaticRows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        OBDChannel& row = rows[k];
        const ObdRowRange catalogue = catalogueEnds(row);
        const ObdPanelDefinition& d = row.definition();
        // The comparison is exact, so the smallest difference in either end makes the row Custom.
        const bool same = d.lowerEnd == catalogue.lower && d.upperEnd == catalogue.upper;
        row.setRangeMode(same ? ObdRangeMode::Catalogue : ObdRangeMode::Custom);
        // Runs last because it overrides the mode just set. Mask 5 makes rows 0 and 2 automatic,
        // but a row without a PID ignores its bit.
        if ((automaticRows >> k) & 1u && row.pid() != 0) chooseAutomatic(row);
    }
}

void ObdRowRanges::resetAll(std::span<OBDChannel, kObdRows> rows) {
    for (OBDChannel& row : rows) chooseCatalogue(row);
}

std::uint8_t ObdRowRanges::automaticRowsOf(std::span<const OBDChannel, kObdRows> rows) {
    unsigned mask = 0;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].rangeMode() == ObdRangeMode::Automatic) mask |= 1u << k;
    // Rows 0 and 3 automatic give 1 + 8 = 9.
    return static_cast<std::uint8_t>(mask);
}

std::uint8_t ObdRowRanges::readAutomaticRows(SettingsStore& settings) {
    const auto key = settings.open();
    if (!key) return 0;
    const SettingsValue value = key->read(kAutomaticRowsSetting);
    if (value.kind != SettingsValue::Kind::String) return 0;
    unsigned mask = 0;
    const char* end = value.text.data() + value.text.size();
    const auto [at, error] = std::from_chars(value.text.data(), end, mask);
    // The whole text must be one number of at most 255: "12x" stops before the end, "256" is too
    // large and an empty text fails to parse, so each gives 0.
    if (error != std::errc{} || at != end || mask > 0xFFu) return 0;
    return static_cast<std::uint8_t>(mask);
}

void ObdRowRanges::writeAutomaticRows(SettingsStore& settings, std::uint8_t rows) {
    const auto key = settings.open();
    // A choice that cannot be remembered still holds for this session.
    if (key) (void)key->writeString(kAutomaticRowsSetting, std::to_string(rows));
}

}  // namespace kvx
