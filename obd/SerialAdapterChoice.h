#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

// A standalone adapter as the user names it: its port and, when not to be
// searched, its rate. The text form is that of --obd-port: "PORT" or
// "PORT,BAUD" ("/dev/rfcomm0", "/dev/ttyUSB0,38400").
struct SerialAdapterChoice {
    std::string port;
    std::uint32_t baud = 0;  // 0: search
    bool operator==(const SerialAdapterChoice&) const = default;
};

// The choice of `text`, or nothing when the port is empty or the rate is not
// one a serial port takes; `error` then says which (English, for the tools).
std::optional<SerialAdapterChoice> parseSerialAdapterChoice(std::string_view text, std::string* error = nullptr);

}  // namespace kvx
