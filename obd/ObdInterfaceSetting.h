#pragma once

#include "obd/SerialAdapterChoice.h"

namespace kvx {

class SettingsStore;

// Where the window's OBD panel talks to the vehicle: the logger's own
// interpreter (the default) or a standalone ELM327 adapter on a serial port.
// Kept in the settings as "ObdInterface" ("logger" / "serial"),
// "ObdSerialPort" and "ObdSerialBaud" (0: searched).
struct ObdInterfaceSetting {
    enum class Kind { Logger, SerialAdapter };
    Kind kind = Kind::Logger;
    SerialAdapterChoice adapter;
    bool operator==(const ObdInterfaceSetting&) const = default;
};

// The stored choice; the logger for anything missing or unknown.
ObdInterfaceSetting readObdInterfaceSetting(SettingsStore& store);
// False when the settings could not be written.
bool storeObdInterfaceSetting(SettingsStore& store, const ObdInterfaceSetting& setting);

}  // namespace kvx
