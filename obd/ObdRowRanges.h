#pragma once

#include <cstdint>
#include <span>

#include "acquisition/OBDChannel.h"

namespace kvx {

class SettingsStore;

// The range choices of the OBD value rows ("Tartomány"): the catalogue's
// ends, the automatic range, or ends typed in the row's unit. The catalogue
// and typed ends are the row's definition's, so a saved recording keeps them
// in its panel definitions; which rows are automatic is remembered in the
// settings and given back to the rows of an opened recording.
class ObdRowRanges {
public:
    // The settings value that holds the automatic rows (bit k = row k, in decimal).
    static constexpr const char* kAutomaticRowsSetting = "ObdAutomaticRanges";

    // The catalogue's ends of the row's value (the reset ends without one).
    static void chooseCatalogue(OBDChannel& row);
    static void chooseAutomatic(OBDChannel& row);
    // False, and nothing changes, unless both ends are finite and lower < upper.
    static bool chooseCustom(OBDChannel& row, double lower, double upper);

    // The rows of a recording just opened: their stored ends are the
    // catalogue's (catalogue) or not (typed); then the automatic rows of the settings.
    static void classifyOpened(std::span<OBDChannel, kObdRows> rows, std::uint8_t automaticRows);
    // Default View: every row back to the catalogue's ends.
    static void resetAll(std::span<OBDChannel, kObdRows> rows);

    static std::uint8_t automaticRowsOf(std::span<const OBDChannel, kObdRows> rows);
    // 0 when the settings cannot be opened or hold no such number.
    static std::uint8_t readAutomaticRows(SettingsStore& settings);
    static void writeAutomaticRows(SettingsStore& settings, std::uint8_t rows);
};

}  // namespace kvx
