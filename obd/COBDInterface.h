#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "obd/ObdCommandBuffer.h"
#include "obd/ObdPanelRequests.h"

namespace kvx {

class DeviceLink;
class ObdInterfaceModel;

// The OBD controller: the command buffer in which requests for the interpreter
// wait, the busy state the user sees, the direct writes and reads of the OBD
// pipe, and the request sequences of the control panel and the response
// parser; it is what the control panel's buttons ask (ObdPanelRequests). The
// OBD link thread sends what is queued here.
//
// User-interface thread, except commandBuffer() and deviceLink(), which the
// link thread uses as well.
class COBDInterface final : public ObdPanelRequests {
public:
    static constexpr std::uint32_t kSelectionWriteTimeoutMs = 1000;
    static constexpr std::uint32_t kProtocolPauseMs = 100;
    static constexpr std::uint32_t kMorePidsPauseMs = 500;
    static constexpr unsigned kProtocols = 10;  // "atsp0" .. "atsp9"

    COBDInterface(DeviceLink& link, ObdInterfaceModel& model);
    COBDInterface(const COBDInterface&) = delete;
    COBDInterface& operator=(const COBDInterface&) = delete;

    // Queues one request (its text with CR LF), written by the link `pauseMs`
    // after the interpreter is ready for it. A text that does not fit a packet
    // and a request that finds the buffer full are refused, and the status line
    // says so; when the link thread kept the lock for 10 s the request is
    // dropped without a word.
    EnqueueResult enqueue(std::string_view text, std::uint32_t pauseMs = 0);

    // The busy state: while set, the control panel's buttons are off.
    void setBusy(bool busy) override;
    bool busy() const { return mBusy; }

    // The data block selection ("S", 8, eight PIDs) written straight to the
    // OBD pipe, past the buffer; true when the write succeeded.
    bool writeSelection(const Pids& pids) override;
    // One OBD pipe read; the byte count (0 when nothing came or the link is down).
    std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override;

    // --- Request sequences -----------------------------------------------------
    // Each queues its requests in order and then marks the interface busy
    // until the next prompt (or the time-out). A sequence stops at the first
    // request the buffer does not take and leaves busy alone: no prompt would
    // end it. A pause a sequence needs is the link's wait before its first
    // request (kProtocolPauseMs, kMorePidsPauseMs, the pending codes' pause):
    // nothing here sleeps.
    void connectVehicle() override;
    void disconnectVehicle() override;
    // `index` 0..9 of the protocol list; other values are ignored.
    void setProtocol(unsigned index) override;
    void askMorePids() override;
    void readStoredCodes() override;
    void readPendingCodes() override;
    // "0A".
    void readPermanentCodes() override;
    // "020200" (the frame's code), "020000" (its PIDs 01-20).
    void readFreezeFrame() override;
    // "0101", "0141".
    void readReadiness() override;
    // "0902", "0904", "0906", "090A".
    void readVehicleInfo() override;
    // The frame's values of the PIDs base + n whose mask bit (32 - n) is set
    // and that the catalogue decodes ("020C00", ...), and first the next mask
    // ("022000") when bit 0 asks for it (up to PID 20's; the catalogue ends at
    // 3F). Not busy: the answer that brought the mask is being handled.
    void readFreezeFrameValues(std::uint8_t base, std::uint32_t mask);
    void clearCodes() override;
    // The command field's text: its first 99 characters and CR LF; not busy.
    void sendFreeCommand(std::string_view fieldText) override;

    ObdCommandBuffer& commandBuffer() { return mBuffer; }
    DeviceLink& deviceLink() { return mLink; }

private:
    // Queues the texts in order, the first after `pauseMs`; busy when all were taken.
    bool sequence(std::initializer_list<std::string_view> texts, std::uint32_t pauseMs = 0);

    DeviceLink& mLink;
    ObdInterfaceModel& mModel;
    ObdCommandBuffer mBuffer;
    bool mBusy = true;  // until the interpreter's first prompt
};

}  // namespace kvx
