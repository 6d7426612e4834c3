#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"

namespace kvx {

class ObdInterfaceModel;

// Request packets for the OBD command buffer. A request slot holds one whole
// packet ("R", n, n text bytes), so a text of more than 62 bytes with its CR LF
// cannot be sent; it is refused, never cut, because a cut command would be a
// different command to the interpreter.
namespace obdrequest {

using Packet = std::array<std::uint8_t, logger::kObdPacketMax>;

// The free command of the control panel's command field takes at most this
// many characters before CR LF is appended.
inline constexpr std::size_t kFreeCommandChars = 99;

// Frames `text` (CR LF included) into `packet`; returns the packet length
// n + 2, or 0 when the text does not fit.
std::size_t frame(std::string_view text, Packet& packet);

// The control panel's "Küld": the field's first 99 characters and CR LF.
// Returns the packet length, or 0 when it is too long, and then the status
// text says so.
std::size_t frameFreeCommand(std::string_view fieldText, Packet& packet, ObdInterfaceModel& model);

}  // namespace obdrequest
}  // namespace kvx
