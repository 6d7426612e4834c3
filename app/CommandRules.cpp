/*
 * Decides from a snapshot of the program's state whether a command can be chosen and whether it
 * carries a check mark. Channel-mode ids are sorted out first through channelModeOf, and the
 * others go through one switch. Nothing is stored or changed, so the result is as current as the
 * context passed in.
 */
#include "app/CommandRules.h"

namespace kvx {

int channelModeOf(CommandId id) {
    switch (id) {
        case cmd::kChannels1: return 1;
        case cmd::kChannels2: return 2;
        case cmd::kChannels4: return 4;
        case cmd::kChannels8: return 8;
        // Zero is no valid channel count, so commandRule can use it to tell that the id belongs to
        // the switch.
        default: return 0;
    }
}

CommandRuleState commandRule(CommandId id, const CommandContext& c) {
    const bool idleConnected = c.connected && !c.fileShown && !c.running;
    // While running with four channels, the 4-channel command is disabled but stays marked, and
    // the other three are disabled and unmarked.
    if (const int n = channelModeOf(id); n != 0) {
        // The mark goes with the link and a shown file, not with the acquisition.
        return {idleConnected, c.connected && !c.fileShown && c.channelCount == n};
    }
    switch (id) {
        // The empty braces mean that the command has no check mark at all, which differs from
        // false, a mark that is off.
        case cmd::kNewMeasurement: return {!c.running && c.totalUs != 0, {}};
        case cmd::kOpen: return {!c.running && !c.fileShown, {}};
        case cmd::kClose: return {c.fileShown, {}};
        case cmd::kSave: return {!c.running && c.unsaved, {}};
        case cmd::kExport: return {!c.running && c.fileShown, {}};
        case cmd::kUndo:
        case cmd::kCut:
        case cmd::kCopy:
        case cmd::kPaste: return {false, {}};
        case cmd::kConnect: return {c.present && !c.connected, {}};
        case cmd::kDisconnect: return {c.connected, {}};
        case cmd::kStart: return {idleConnected, {}};
        // Recording can be switched on in the middle of a run: running without a recording leaves
        // this enabled, and running with one disables it.
        case cmd::kRecord: return {c.connected && !c.fileShown && (!c.running || !c.recording), {}};
        case cmd::kStop: return {c.connected && c.running, {}};
        case cmd::kObdInterface: return {c.obdConnected && !c.running && !c.fileShown, {}};
        case cmd::kResetReader:
        case cmd::kObdEcuStart:
        case cmd::kObdEcuStop:
        case cmd::kReadDtcCountRi:
        case cmd::kReadDtcMode3:
        case cmd::kReadDtcMode7:
        case cmd::kClearDtc: return {false, {}};
        case cmd::kToolbar: return {true, c.toolBarVisible};
        case cmd::kStatusBar: return {true, c.statusBarVisible};
        case cmd::kStartPicture: return {true, c.displayMode == DisplayMode::StartPicture};
        case cmd::kTimeGraph: return {true, c.displayMode == DisplayMode::TimeGraph};
        case cmd::kCursor: return {true, c.cursorsShown};
        case cmd::kDots: return {true, c.dotsOnly};
        case cmd::kTrigger: return {true, c.triggerEnabled};
        // Its scale and zero line are the time graph's.
        case cmd::kMathChannel: return {c.displayMode == DisplayMode::TimeGraph, c.mathChannelOn};
        case cmd::kSerialNumber:
        case cmd::kFirmwareVersion: return {c.connected, {}};
        // Ids unknown to the switch end here too, so a new command that depends on the state needs
        // a case of its own.
        default: return {true, {}};  // settings, exit, default view, driver version, about
    }
}

}  // namespace kvx
