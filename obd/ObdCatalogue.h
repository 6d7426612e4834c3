#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Cp1250Literal.h"
#include "types/ObdPanelDefinition.h"

namespace kvx {

// One selectable Mode 01 value: a PID and, for PIDs that carry several values,
// which one. Texts are CP1250 bytes. The short name, description and unit are
// what a value row's definition gets, and so what recording files store; the
// label is shown beside the item's check box in the control panel; values are
// written with the item's decimals.
struct ObdCatalogueItem {
    std::uint8_t pid;
    std::uint8_t valueIndex;
    Cp1250Literal<80> label;
    Cp1250Literal<ObdPanelDefinition::kShortNameBytes> shortName;
    Cp1250Literal<ObdPanelDefinition::kDescriptionBytes> description;
    Cp1250Literal<ObdPanelDefinition::kUnitBytes> unit;
    double lowerEnd;
    double upperEnd;
    // Decimals a value is shown with: as many as the quantity's resolution
    // carries (0.25 1/min shows none, 0.39 % one, 0.005 V three). Not stored.
    std::uint8_t decimals = 0;
};

namespace obdcatalogue {

inline constexpr std::size_t kItems = 80;
// The check box labels are string-table texts 200 to 279, in catalogue order.
inline constexpr unsigned kFirstLabelTextId = 200;

// The 80 items in the control panel's order.
std::span<const ObdCatalogueItem, kItems> items();

// The item of (pid, valueIndex), or nullptr when the catalogue has none.
const ObdCatalogueItem* find(std::uint8_t pid, std::uint8_t valueIndex);
// The decimals of (pid, valueIndex); 0 for a pair the catalogue does not hold.
int decimals(std::uint8_t pid, std::uint8_t valueIndex);

// Gives a value row the item (pid, valueIndex): PID and value index stored,
// names, unit and range from the catalogue. PID 0 leaves the definition as it
// is and returns false; otherwise returns true and the caller marks the row
// active. A pair the catalogue does not hold (from an old or damaged file)
// keeps its PID and value index with the reset names and range, so the row
// still shows and stores what was asked for.
bool assign(ObdPanelDefinition& definition, std::uint8_t pid, std::uint8_t valueIndex);

}  // namespace obdcatalogue
}  // namespace kvx
