#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dtc/FreezeFrame.h"
#include "obd/ReadinessMonitor.h"
#include "types/BoundedList.h"
#include "types/BoundedText.h"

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
