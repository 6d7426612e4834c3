#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "obd/ReadinessDecoder.h"
#include "obd/VehicleDiagnosis.h"

namespace kvx {

class DiagnosisListener;

// Fills the VehicleDiagnosis from the answers the response parser hands it,
// each in the interpreter's plain form ("41 01 81 07 65 21 ", or the joined
// text of a multi-frame answer), with the unit that sent it (0 without header):
// - Mode 01 PIDs 01 and 41: MIL, code count, ignition kind and readiness.
//   Several units add up: MIL on if any has it on, the counts summed, a
//   monitor supported if any unit supports it and incomplete if any of those
//   has not completed it. Units without header are told apart by answer only:
//   lines of one answer add up, a new answer replaces.
// - Mode 02 (frame 0): PID 02, the code that stored the frame, from the first
//   unit that gives one; its masks (PIDs 00, 20, 40) go to the listener; the
//   values of its other PIDs are decoded with the Mode 01 catalogue.
// - Mode 09 PIDs 02 (VIN), 04 (calibration IDs), 06 (CVNs), 0A (ECU name),
//   from the first unit that answers one: on CAN one message with the number
//   of data items after the PID; on the other buses one line per four data
//   bytes, numbered from 1 after the PID ("49 02 01 00 00 00 31").
// Fixed buffers: no answer allocates. User-interface thread.
class ObdDiagnosisReader {
public:
    void setListener(DiagnosisListener* listener) { mListener = listener; }
    const VehicleDiagnosis& diagnosis() const { return mDiagnosis; }

    // The interpreter was reset or the vehicle connection begins anew: nothing is known.
    void forget();
    // The current answer ended (its empty line, or the echo of the next request).
    void answerEnded();

    // "41 01 ..." or "41 41 ...".
    void statusAnswer(std::string_view plain, std::uint32_t ecu);
    // "42 ...".
    void freezeFrameAnswer(std::string_view plain, std::uint32_t ecu);
    // "49 ..."; `canFraming`: the data items' count follows the PID.
    void vehicleInfoAnswer(std::string_view plain, std::uint32_t ecu, bool canFraming);
    // "44": the codes were cleared, and with them the freeze frame and the monitors' results.
    void codesCleared();

private:
    static constexpr std::size_t kUnits = 8;
    static constexpr std::size_t kMaxMessage = 340;  // what the parser's joined answers hold
    static constexpr std::size_t kInfoBytes = VehicleDiagnosis::kMaxCalibrationIds * VehicleDiagnosis::kCalibrationIdChars;

    struct UnitStatus {
        std::uint32_t ecu = 0;
        bool used = false;
        bool hasStatus = false;  // PID 01
        bool hasCycle = false;   // PID 41
        bool inAnswer01 = false; // this answer has given PID 01 of this unit (units without header add up)
        bool inAnswer41 = false;
        bool mil = false;
        bool compression = false;
        unsigned codes = 0;
        readiness::MonitorBits sinceClear;
        readiness::MonitorBits thisCycle;
    };
    // The data bytes of one Mode 09 item as they came.
    struct InfoItem {
        std::array<std::uint8_t, kInfoBytes> bytes{};
        std::size_t length = 0;
    };

    UnitStatus& unit(std::uint32_t ecu);
    void statusChanged();
    void infoItem(std::uint8_t pid, std::span<const std::uint8_t> data, std::size_t at);
    void identityChanged(std::uint8_t pid);
    void changed();

    DiagnosisListener* mListener = nullptr;
    VehicleDiagnosis mDiagnosis;
    std::array<UnitStatus, kUnits> mUnits{};
    std::optional<std::uint32_t> mFrameUnit;     // whose freeze frame is shown
    std::optional<std::uint32_t> mIdentityUnit;  // whose identity is shown
    InfoItem mVin, mCalibrationIds, mCvns, mEcuName;
    std::array<std::uint8_t, kMaxMessage> mMessage{};
};

}  // namespace kvx
