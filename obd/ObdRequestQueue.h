#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"

namespace kvx {

// The OBD link as the control panel's requests need it: the command buffer
// (one request text with its CR LF at a time, sent by the link thread when the
// interpreter is ready) and the two direct uses of the OBD pipe.
// User-interface thread.
class ObdRequestQueue {
public:
    using Pids = std::array<std::uint8_t, logger::kObdSelectionPids>;

    virtual ~ObdRequestQueue() = default;
    // Queues `text`; false when it was refused (too long, buffer full, no
    // link). A refusal has already told the user through the status line.
    virtual bool enqueue(std::string_view text) = 0;
    // The data block selection packet ("S", 8, eight PIDs), past the buffer;
    // true when it was written.
    virtual bool writeSelection(const Pids& pids) = 0;
    // One OBD pipe read; the byte count (0 when nothing came or there is no link).
    virtual std::uint32_t readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) = 0;
};

}  // namespace kvx
