#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"

namespace kvx {

// What the OBD control panel asks of the OBD controller: the request
// sequences behind its buttons, the busy state, and the direct writes and
// reads of the OBD pipe. The operations are named as the controller's own, so
// the controller can be this interface. User-interface thread.
class ObdPanelRequests {
public:
    using Pids = std::array<std::uint8_t, logger::kObdSelectionPids>;

    virtual ~ObdPanelRequests() = default;

    virtual void setBusy(bool busy) = 0;
    // The data block selection packet ("S", 8, eight PIDs), past the command
    // buffer; true when it was written.
    virtual bool writeSelection(const Pids& pids) = 0;
    // One OBD pipe read; the byte count (0 when nothing came or the link is down).
    virtual std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) = 0;

    virtual void connectVehicle() = 0;
    virtual void disconnectVehicle() = 0;
    // `index` 0..9 of the protocol list.
    virtual void setProtocol(unsigned index) = 0;
    virtual void askMorePids() = 0;
    virtual void readStoredCodes() = 0;
    virtual void readPendingCodes() = 0;
    virtual void readPermanentCodes() = 0;
    // The freeze frame: the code that stored it and its first PID mask (the
    // values follow as the masks come, see COBDInterface::readFreezeFrameValues).
    virtual void readFreezeFrame() = 0;
    // MIL, code count and the readiness monitors since the clear and this drive cycle.
    virtual void readReadiness() = 0;
    // VIN, calibration IDs, CVNs and the ECU name.
    virtual void readVehicleInfo() = 0;
    // Only the requests: the panel has asked the user first.
    virtual void clearCodes() = 0;
    // The command field's text (CP1250): its first 99 characters and CR LF; not busy.
    virtual void sendFreeCommand(std::string_view fieldText) = 0;
};

}  // namespace kvx
