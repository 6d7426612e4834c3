#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "device/LoggerContract.h"
#include "obd/ObdCommandBuffer.h"

namespace kvx {

class DeviceLink;
class ObdInterfaceModel;

// The OBD controller: the command buffer in which requests for the interpreter
// wait, the busy state the user sees, the direct writes and reads of the OBD
// pipe, and the request sequences of the control panel and the response
// parser. The OBD link thread sends what is queued here.
//
// User-interface thread, except commandBuffer() and deviceLink(), which the
// link thread uses as well.
class COBDInterface {
public:
    using Pids = std::array<std::uint8_t, logger::kObdSelectionPids>;
    // The plain sleep of the user-interface thread before some sequences.
    using Pause = std::function<void(std::uint32_t ms)>;
    static constexpr std::uint32_t kSelectionWriteTimeoutMs = 1000;
    static constexpr std::uint32_t kProtocolPauseMs = 100;
    static constexpr std::uint32_t kMorePidsPauseMs = 500;
    static constexpr unsigned kProtocols = 10;  // "atsp0" .. "atsp9"

    COBDInterface(DeviceLink& link, ObdInterfaceModel& model);
    COBDInterface(const COBDInterface&) = delete;
    COBDInterface& operator=(const COBDInterface&) = delete;

    // Queues one request (its text with CR LF). A text that does not fit a
    // packet and a request that finds the buffer full are refused, and the
    // status line says so; when the link thread kept the lock for 10 s the
    // request is dropped without a word.
    EnqueueResult enqueue(std::string_view text);

    // The busy state: while set, the control panel's buttons are off.
    void setBusy(bool busy);
    bool busy() const { return mBusy; }

    // The data block selection ("S", 8, eight PIDs) written straight to the
    // OBD pipe, past the buffer; true when the write succeeded.
    bool writeSelection(const Pids& pids);
    // One OBD pipe read; the byte count (0 when nothing came or the link is down).
    std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs);

    // --- Request sequences -----------------------------------------------------
    void connectVehicle();
    void disconnectVehicle();
    // `index` 0..9 of the protocol list; other values are ignored.
    void setProtocol(unsigned index);
    void askMorePids();
    void readStoredCodes();
    void readPendingCodes();
    void clearCodes();
    // The command field's text: its first 99 characters and CR LF; not busy.
    void sendFreeCommand(std::string_view fieldText);

    // Replaces the sleep of the sequences' pauses (tests).
    void setPause(Pause pause) { mPause = std::move(pause); }

    ObdCommandBuffer& commandBuffer() { return mBuffer; }
    DeviceLink& deviceLink() { return mLink; }

private:
    void pause(std::uint32_t ms);

    DeviceLink& mLink;
    ObdInterfaceModel& mModel;
    ObdCommandBuffer mBuffer;
    Pause mPause;
    bool mBusy = true;  // until the interpreter's first prompt
};

}  // namespace kvx
