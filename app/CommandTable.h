#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/CommandIds.h"

namespace kvx {

// The string resource of one command: its menu text, the status-bar prompt and
// the tool tip. Texts are UTF-8.
struct CommandInfo {
    CommandId id;
    std::string_view menuText;
    std::string_view prompt;
    std::string_view toolTip;
};

// One top-level menu: its title and its items in order; kSeparator stands for a
// separator line, kRecentFilesMenu for the submenu of the recordings shown last.
inline constexpr CommandId kSeparator = 0;
inline constexpr CommandId kRecentFilesMenu = 1;
inline constexpr std::string_view kRecentFilesTitle = "Legutóbbi fájlok";
struct MenuDefinition {
    std::string_view title;
    std::span<const CommandId> items;
};

// Every command of the menu, in menu order.
std::span<const CommandInfo> commandTable();
// The entry for `id`, or null.
const CommandInfo* findCommand(CommandId id);
// The main menu (resource 128).
std::span<const MenuDefinition> mainMenu();
// The buttons of the main toolbar (resource 161) in order, kSeparator between groups.
std::span<const CommandId> mainToolBar();

// The text of string resource 129, the start of the window title.
inline constexpr std::string_view kAppTitleText = "KVX-4100 Data Logger";
// "KVX-4100 Data Logger v<product version>", plus " - <file>" while a file is shown.
std::string windowTitle(std::string_view productVersion, std::string_view shownFile = {});

}  // namespace kvx
