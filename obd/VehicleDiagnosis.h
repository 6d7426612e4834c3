#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dtc/TroubleCodeText.h"
#include "obd/BoundedList.h"
#include "obd/BoundedText.h"
#include "obd/ReadinessMonitor.h"

namespace kvx {

// One monitor's row of the readiness table.
struct ReadinessRow {
    ReadinessMonitor monitor = ReadinessMonitor::Misfire;
    // Since the codes were last cleared (Mode 01 PID 01).
    MonitorStatus status = MonitorStatus::Unsupported;
    // This drive cycle (Mode 01 PID 41), where the vehicle reports it.
    std::optional<MonitorStatus> thisCycle;

    friend bool operator==(const ReadinessRow&, const ReadinessRow&) = default;
};

// One value of the freeze frame, decoded with the Mode 01 catalogue.
struct FreezeFrameValue {
    static constexpr std::size_t kTextChars = 64;

    std::uint8_t pid = 0;
    std::uint8_t valueIndex = 0;
    double value = 0.0;
    BoundedText<kTextChars> text;  // the value as shown, with the catalogue's decimals (CP1250)
    std::string_view name;         // the catalogue's short name (CP1250), empty for a PID it lacks
    std::string_view unit;         // the catalogue's unit (CP1250)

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

// Everything a diagnosis read from the vehicle beside its trouble codes: the
// identity (Mode 09), the MIL and code count and the readiness monitors
// (Mode 01 PIDs 01 and 41), and the freeze frame (Mode 02). Filled in place by
// the response parser as answers come, so no answer allocates; empty texts and
// lists where the vehicle gave nothing. Texts are the vehicle's bytes.
struct VehicleDiagnosis {
    static constexpr std::size_t kVinChars = 17;
    static constexpr std::size_t kCalibrationIdChars = 16;
    static constexpr std::size_t kEcuNameChars = 20;
    static constexpr std::size_t kMaxCalibrationIds = 8;
    static constexpr std::size_t kMaxCvns = 8;
    static constexpr std::size_t kMaxReadinessRows = 11;

    // Mode 09
    BoundedText<kVinChars> vin;
    BoundedList<BoundedText<kCalibrationIdChars>, kMaxCalibrationIds> calibrationIds;
    BoundedList<std::uint32_t, kMaxCvns> cvns;  // one per calibration ID, in the same order
    BoundedText<kEcuNameChars> ecuName;

    // Mode 01 PID 01 (and 41)
    bool statusKnown = false;  // a PID 01 answer came; until then the next four say nothing
    bool mil = false;
    std::uint8_t codeCount = 0;
    bool compressionIgnition = false;
    BoundedList<ReadinessRow, kMaxReadinessRows> readiness;

    // Mode 02
    FreezeFrame freezeFrame;

    friend bool operator==(const VehicleDiagnosis&, const VehicleDiagnosis&) = default;
};

}  // namespace kvx
