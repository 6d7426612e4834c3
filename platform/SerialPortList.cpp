/*
 * Finds ports an adapter may sit on by file name alone. The entries of one folder are matched
 * against a fixed set of prefixes, sorted by prefix and number, and only then looked up in
 * libserialport, whose text never decides whether a port is listed.
 */
#include "platform/SerialPortList.h"

#include <libserialport.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kvx {

namespace {

constexpr std::array<std::string_view, 3> kPrefixes{"ttyUSB", "ttyACM", "rfcomm"};

// "ttyUSB10" after "ttyUSB2": the prefix, then the number by value.
bool naturalLess(const SerialPortInfo& a, const SerialPortInfo& b) {
    // Splits off the trailing digits: "/dev/ttyUSB10" gives "/dev/ttyUSB" and "10". Both parts are
    // views into the compared path.
    const auto split = [](std::string_view path) {
        std::size_t digits = path.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(path[digits - 1])) != 0) --digits;
        return std::pair{path.substr(0, digits), path.substr(digits)};
    };
    const auto [stemA, numberA] = split(a.path);
    const auto [stemB, numberB] = split(b.path);
    if (stemA != stemB) return stemA < stemB;
    // More digits means a larger number when there are no leading zeros, so "2" precedes "10"
    // without a conversion that could overflow.
    if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
    return numberA < numberB;
}

std::string describe(const std::string& path) {
    sp_port* port = nullptr;
    if (sp_get_port_by_name(path.c_str(), &port) != SP_OK) return {};
    const char* text = sp_get_port_description(port);
    // Copied before the port is freed, because the text belongs to it.
    std::string description = text != nullptr ? text : "";
    sp_free_port(port);
    return description;
}

}  // namespace

bool isAdapterPortName(std::string_view name) {
    for (const std::string_view prefix : kPrefixes) {
        // A bare "ttyUSB" is refused here, since all_of would accept an empty number.
        if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
        const std::string_view number = name.substr(prefix.size());
        if (std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            return true;
    }
    return false;
}

std::vector<SerialPortInfo> listSerialPorts(std::string_view devFolder) {
    std::vector<SerialPortInfo> ports;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(devFolder), error)) {
        const std::string name = entry.path().filename().string();
        if (isAdapterPortName(name)) ports.push_back({entry.path().string(), {}});
    }
    std::sort(ports.begin(), ports.end(), naturalLess);
    for (SerialPortInfo& port : ports) port.description = describe(port.path);
    return ports;
}

}  // namespace kvx
