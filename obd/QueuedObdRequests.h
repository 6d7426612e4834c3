#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "obd/ObdPanelRequests.h"

namespace kvx {

class ObdInterfaceModel;
class ObdRequestQueue;

// The control panel's request sequences over a request queue. Every sequence
// queues its requests in order and then marks the interface busy; the next
// prompt (or the time-out) clears busy again. A sequence stops at the first
// refused request and does not mark busy, since no prompt would end it.
class QueuedObdRequests final : public ObdPanelRequests {
public:
    // The plain sleep of the user-interface thread before some sequences.
    using Pause = std::function<void(std::uint32_t ms)>;
    static constexpr std::uint32_t kProtocolPauseMs = 100;
    static constexpr std::uint32_t kMorePidsPauseMs = 500;
    static constexpr unsigned kProtocols = 10;  // "atsp0" .. "atsp9"

    // Both must outlive this object.
    QueuedObdRequests(ObdRequestQueue& queue, ObdInterfaceModel& model);

    // Replaces the sleep of the pauses (tests).
    void setPause(Pause pause) { mPause = std::move(pause); }

    void setBusy(bool busy) override;
    bool writeSelection(const Pids& pids) override;
    std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override;

    void connectVehicle() override;
    void disconnectVehicle() override;
    void setProtocol(unsigned index) override;
    void askMorePids() override;
    void readStoredCodes() override;
    void readPendingCodes() override;
    void clearCodes() override;
    void sendFreeCommand(std::string_view fieldText) override;

private:
    // Queues the texts in order; busy when all were accepted.
    bool sequence(std::initializer_list<std::string_view> texts);
    void pause(std::uint32_t ms);

    ObdRequestQueue& mQueue;
    ObdInterfaceModel& mModel;
    Pause mPause;
};

}  // namespace kvx
