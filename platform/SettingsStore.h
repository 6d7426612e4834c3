#pragma once

#include <memory>

#include "platform/SettingsKey.h"

namespace kvx {

// Where the program keeps its lasting settings (one flat set of named values).
// The window program uses a QSettings file; tests use MemorySettingsStore.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Opens the settings for reading and writing, creating them when missing;
    // null when they cannot be opened.
    virtual std::unique_ptr<SettingsKey> open() = 0;
};

}  // namespace kvx
