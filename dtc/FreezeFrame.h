#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dtc/TroubleCodeText.h"
#include "types/BoundedList.h"
#include "types/BoundedText.h"

namespace kvx {

// One value of the freeze frame, decoded with the Mode 01 catalogue.
struct FreezeFrameValue {
    static constexpr std::size_t kTextChars = 64;

    std::uint8_t pid = 0;
    std::uint8_t valueIndex = 0;
    double value = 0.0;
    BoundedText<kTextChars> text;  // the value as shown, with the catalogue's decimals, without unit (CP1250)
    // The catalogue's texts (CP1250), empty for a PID it lacks.
    std::string_view name;         // short name ("Fordsz.")
    std::string_view description;  // ("Motor fordulatszám.")
    std::string_view unit;         // ("1/min")

    friend bool operator==(const FreezeFrameValue&, const FreezeFrameValue&) = default;
};

// The snapshot the engine's control unit stored with the code that lit the lamp (Mode 02, frame 0).
struct FreezeFrame {
    static constexpr std::size_t kMaxValues = 64;

    // The code that stored the frame (PID 02); none while no frame is stored.
    std::optional<TroubleCodeText> code;
    BoundedList<FreezeFrameValue, kMaxValues> values;

    friend bool operator==(const FreezeFrame&, const FreezeFrame&) = default;
};

}  // namespace kvx
