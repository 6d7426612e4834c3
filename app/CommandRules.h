#pragma once

#include <cstdint>
#include <optional>

#include "app/CommandIds.h"
#include "types/DisplayMode.h"

namespace kvx {

// Everything the enable and check rules of the commands read, gathered once per
// command update.
struct CommandContext {
    bool connected = false;       // the DeviceLink's connected flag
    bool present = false;         // its device-present flag
    bool running = false;         // the acquisition-running flag
    bool recording = false;       // the recording file is open
    bool fileShown = false;       // an opened recording file is shown
    std::uint64_t totalUs = 0;    // total acquired time
    bool unsaved = false;         // the unsaved-data flag
    int channelCount = 1;         // N
    DisplayMode displayMode = DisplayMode::StartPicture;
    bool cursorsShown = false;
    bool dotsOnly = false;
    bool triggerEnabled = false;
    bool mathChannelOn = false;   // the graph's math channel is switched on
    bool obdConnected = false;    // as the OBD controller reports it from the link
    bool toolBarVisible = true;
    bool statusBarVisible = true;
};

// Whether a command is enabled and, where it has one, its check mark.
struct CommandRuleState {
    bool enabled = true;
    std::optional<bool> checked;
    friend bool operator==(const CommandRuleState&, const CommandRuleState&) = default;
};

// The enable and check rule of every command of the menu and the toolbar. An id
// without a rule of its own is always enabled without a check mark.
CommandRuleState commandRule(CommandId id, const CommandContext& context);

// The channel count of a channel-mode command (1, 2, 4, 8), 0 for other ids.
int channelModeOf(CommandId id);

}  // namespace kvx
