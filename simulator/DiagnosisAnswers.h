#pragma once

#include <cstdint>

#include "simulator/ElmWriter.h"
#include "simulator/VehicleModel.h"

namespace kvx::sim {

// The engine's answers beyond codes and live values, written as the car's bus
// delivers them (the writer's format decides the bus and the headers). Each
// returns false when there is nothing to answer ("NO DATA" is the caller's).
//
// Mode 02, frame 0 (`frame` other than 0: nothing): PID 02 the code that
// stored the frame ("42 02 00 01 33", 0000 without one), PIDs 00 / 20 the
// masks of PID 02 and the frame's values, the values themselves encoded by
// the inverse of their formula.
bool writeFreezeFrame(ElmWriter& writer, const VehicleModel& model, std::uint8_t pid, std::uint8_t frame);

// Mode 09: PID 00 (mask of 02, 04, 06, 0A as the scenario has them), 02 VIN,
// 04 calibration IDs (16 bytes each, NUL-padded), 06 CVNs (the CRC-32 of each
// calibration ID's 16 bytes), 0A ECU name (20 bytes: up to 4 characters
// NUL-padded to 4, "-", the name NUL-padded to 15). On CAN one message with
// the number of data items after the PID, multi-frame when long; on the other
// buses one line per four data bytes numbered from 1, the VIN padded in front
// with three NULs to five lines.
bool writeVehicleInfo(ElmWriter& writer, const ScenarioVehicle& vehicle, std::uint8_t pid, bool can);

// The CVN the stand-in reports for a calibration ID.
std::uint32_t calibrationVerificationNumber(const std::string& calibrationId);

}  // namespace kvx::sim
