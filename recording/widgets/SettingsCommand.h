#pragma once

#include <string>

#include "platform/HomeFolder.h"

class QWidget;

namespace kvx {

class Prompts;
class SettingsStore;

// The File menu's settings command: shows the "Beállítások" sheet over
// `parent` with the stored temporary file path and stores the path after OK.
// Nothing is stored after Cancel. A recording that runs keeps its file; the
// next one uses the new path. True when a path was stored. `home` is where the
// default temporary folder lies.
bool runSettingsCommand(QWidget* parent, SettingsStore& store, Prompts& prompts,
                        const std::string& home = userHomeFolder());

}  // namespace kvx
