#pragma once

#include "obd/ObdRequestQueue.h"

namespace kvx {

class ObdInterfaceModel;

// The request queue of a program without an OBD link: every request is
// refused and the status line says why; nothing is written or read.
class RefusingObdRequestQueue final : public ObdRequestQueue {
public:
    explicit RefusingObdRequestQueue(ObdInterfaceModel& model) : mModel(model) {}

    bool enqueue(std::string_view text) override;
    bool writeSelection(const Pids& pids) override;
    std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override;

private:
    ObdInterfaceModel& mModel;
};

}  // namespace kvx
