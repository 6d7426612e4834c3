/*
 * Splits the text at its first comma into port and rate and checks both; without a comma the rate
 * keeps its 0.
 */
#include "obd/SerialAdapterChoice.h"

#include <charconv>

#include "platform/SerialPort.h"

namespace kvx {

std::optional<SerialAdapterChoice> parseSerialAdapterChoice(std::string_view text, std::string* error) {
    const auto fail = [&](std::string why) -> std::optional<SerialAdapterChoice> {
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    };
    const std::size_t comma = text.find(',');
    SerialAdapterChoice choice;
    // With no comma the npos length takes the whole text.
    choice.port = std::string(text.substr(0, comma));
    if (choice.port.empty()) return fail("--obd-port needs a port, such as /dev/ttyUSB0 or /dev/rfcomm0");
    if (comma == std::string_view::npos) return choice;
    const std::string_view rate = text.substr(comma + 1);
    const auto [end, ec] = std::from_chars(rate.data(), rate.data() + rate.size(), choice.baud);
    // The number must use up the whole rate: "38400x" stops early, and an empty rate after a
    // trailing comma is an error.
    if (ec != std::errc() || end != rate.data() + rate.size() || SerialPort::speedOf(choice.baud) == 0)
        return fail("--obd-port: \"" + std::string(rate) + "\" is not a baud rate a serial port takes (such as 38400)");
    return choice;
}

}  // namespace kvx
