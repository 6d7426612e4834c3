/*
 * Loads and saves the choice of OBD interface as three string values under one settings key.
 * Reading starts from the default setting and takes over a stored value only when it passes its
 * test, so a missing or malformed one leaves that field's default. Writing puts down port and rate
 * for the logger too, so they are still there when the serial adapter is chosen again.
 */
#include "obd/ObdInterfaceSetting.h"

#include <charconv>
#include <string>

#include "platform/SerialPort.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace kvx {

namespace {
constexpr std::string_view kInterface = "ObdInterface";
constexpr std::string_view kPort = "ObdSerialPort";
constexpr std::string_view kBaud = "ObdSerialBaud";
constexpr std::string_view kLogger = "logger";
constexpr std::string_view kSerial = "serial";
}  // namespace

ObdInterfaceSetting readObdInterfaceSetting(SettingsStore& store) {
    ObdInterfaceSetting setting;
    const std::unique_ptr<SettingsKey> key = store.open();
    if (!key) return setting;
    const SettingsValue port = key->read(kPort);
    if (port.kind == SettingsValue::Kind::String) setting.adapter.port = port.text;
    const SettingsValue baud = key->read(kBaud);
    if (baud.kind == SettingsValue::Kind::String) {
        std::uint32_t rate = 0;
        const auto [end, ec] = std::from_chars(baud.text.data(), baud.text.data() + baud.text.size(), rate);
        // from_chars stops at the first character that is not a digit, so "9600x" yields 9600
        // without an error; comparing the end rejects it. A rate for which speedOf gives 0 is not
        // taken either.
        if (ec == std::errc() && end == baud.text.data() + baud.text.size() && SerialPort::speedOf(rate) != 0)
            setting.adapter.baud = rate;
    }
    const SettingsValue kind = key->read(kInterface);
    // Tested after the port is read because it depends on it: "serial" with no port name stays
    // with the logger.
    if (kind.kind == SettingsValue::Kind::String && kind.text == kSerial && !setting.adapter.port.empty())
        setting.kind = ObdInterfaceSetting::Kind::SerialAdapter;
    return setting;
}

bool storeObdInterfaceSetting(SettingsStore& store, const ObdInterfaceSetting& setting) {
    const std::unique_ptr<SettingsKey> key = store.open();
    if (!key) return false;
    const bool serial = setting.kind == ObdInterfaceSetting::Kind::SerialAdapter;
    // The chain ends at the first write that fails, and the values after it are not attempted.
    return key->writeString(kInterface, serial ? kSerial : kLogger) && key->writeString(kPort, setting.adapter.port) &&
           key->writeString(kBaud, std::to_string(setting.adapter.baud));
}

}  // namespace kvx
