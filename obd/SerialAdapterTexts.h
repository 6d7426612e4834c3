#pragma once

#include <string>
#include <string_view>

#include "platform/SerialPort.h"

namespace kvx {

// The user's texts about a standalone ELM327 adapter on a serial port (UTF-8),
// each naming the port.
namespace serialtext {

// The search found no adapter answering at any rate tried.
std::string noAdapter(std::string_view port);
// The port vanished under the link (unplugged, out of Bluetooth range).
std::string adapterGone(std::string_view port);
// The port did not open; for busy and not permitted the text says what to do.
std::string openFailed(SerialPort::OpenResult result, std::string_view port);

}  // namespace serialtext
}  // namespace kvx
