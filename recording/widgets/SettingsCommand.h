#pragma once

#include <initializer_list>
#include <string>

#include "platform/HomeFolder.h"

class QWidget;

namespace kvx {

class Prompts;
class SettingsPage;
class SettingsStore;

// The File menu's settings command: shows the "Beállítások" sheet over
// `parent` with the stored temporary file path and stores the path after OK.
// Nothing is stored after Cancel. A recording that runs keeps its file; the
// next one uses the new path. True when a path was stored. `home` is where the
// default temporary folder lies. `pages` come after the general page, each
// loaded when the sheet opens and stored after OK.
bool runSettingsCommand(QWidget* parent, SettingsStore& store, Prompts& prompts,
                        const std::string& home = userHomeFolder(), std::initializer_list<SettingsPage*> pages = {});

}  // namespace kvx
