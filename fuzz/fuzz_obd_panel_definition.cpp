// OBD row definitions come from recording files: any 111 bytes must read into
// a definition that is safe to compute with and that writes back unchanged.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "types/ObdPanelDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kvx::ObdPanelDefinition::kBytes> image{};
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());
    kvx::ObdPanelDefinition definition;
    definition.readFrom(image.data());
    if (!std::isfinite(definition.upperEnd) || !std::isfinite(definition.lowerEnd)) std::abort();
    if (kvx::obdText(definition.shortName).size() >= kvx::ObdPanelDefinition::kShortNameBytes ||
        kvx::obdText(definition.description).size() >= kvx::ObdPanelDefinition::kDescriptionBytes ||
        kvx::obdText(definition.unit).size() >= kvx::ObdPanelDefinition::kUnitBytes)
        std::abort();
    std::array<std::uint8_t, kvx::ObdPanelDefinition::kBytes> again{};
    definition.writeTo(again.data());
    kvx::ObdPanelDefinition reread;
    reread.readFrom(again.data());
    std::array<std::uint8_t, kvx::ObdPanelDefinition::kBytes> third{};
    reread.writeTo(third.data());
    if (again != third) std::abort();
    return 0;
}
