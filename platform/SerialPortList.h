#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// A serial port an ELM327 adapter may sit on, as the port list shows it.
struct SerialPortInfo {
    std::string path;         // "/dev/ttyUSB0"
    std::string description;  // what the port library knows of it ("FT232R USB UART"), may be empty
};

// The ports of `devFolder` an adapter may be on: USB-serial (ttyUSB*), ACM
// (ttyACM*) and Bluetooth rfcomm bindings (rfcomm*), in natural order
// (ttyUSB2 before ttyUSB10). Pseudo-terminals are never listed: they are
// given by name. The description comes from libserialport where it knows
// the port.
std::vector<SerialPortInfo> listSerialPorts(std::string_view devFolder = "/dev");

// True for a name of the listed kinds ("ttyUSB0", "ttyACM1", "rfcomm0").
bool isAdapterPortName(std::string_view name);

}  // namespace kvx
