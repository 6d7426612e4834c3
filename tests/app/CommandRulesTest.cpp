/*
 * Checks which commands are enabled and which carry a mark for a given window state. A row of
 * kStates pairs a CommandContext with the commands it makes available, and the first test runs the
 * whole command table against each row, so a command listed nowhere has to be disabled. The
 * remaining tests change single fields of a context to separate rules that the rows leave mixed,
 * such as a mark staying on while its command is disabled. commandRule gets everything through the
 * context, so no window or device is needed.
 */
#include "app/CommandRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/CommandTable.h"

namespace kvx {
namespace {

// Enabled whatever the state.
const std::set<CommandId> kAlways = {cmd::kSettings,     cmd::kExit,      cmd::kToolbar,       cmd::kStatusBar,
                                     cmd::kDefaultView,  cmd::kStartPicture, cmd::kTimeGraph, cmd::kCursor,
                                     cmd::kDots,         cmd::kTrigger,   cmd::kDriverVersion, cmd::kAbout,
                                     cmd::kSaveImage,    cmd::kPrint,     cmd::kSavePdf,       cmd::kMeasurements,
                                     cmd::kReference};

struct StateCase {
    const char* name;
    CommandContext context;
    std::set<CommandId> enabled;  // besides kAlways
};

// Builds a context from the fields the rows vary. The OBD connection is tied to the logger
// connection and the channel count is fixed at 8, so a test that needs them apart overwrites them
// afterwards. Fields not set here keep their defaults, among them the display mode.
CommandContext state(bool connected, bool present, bool running, bool recording, bool fileShown,
                     std::uint64_t total, bool unsaved) {
    CommandContext c;
    c.connected = connected;
    c.present = present;
    c.running = running;
    c.recording = recording;
    c.fileShown = fileShown;
    c.totalUs = total;
    c.unsaved = unsaved;
    c.obdConnected = connected;
    c.channelCount = 8;
    return c;
}

// The states of the main window against the commands each makes available.
const StateCase kStates[] = {
    {"disconnected, absent", state(false, false, false, false, false, 0, false), {cmd::kOpen}},
    {"disconnected, absent, data held",
     state(false, false, false, false, false, 7168, true),
     {cmd::kNewMeasurement, cmd::kOpen, cmd::kSave}},
    {"disconnected, present", state(false, true, false, false, false, 0, false), {cmd::kOpen, cmd::kConnect}},
    {"disconnected, file shown",
     state(false, true, false, false, true, 7168, false),
     {cmd::kNewMeasurement, cmd::kClose, cmd::kConnect, cmd::kExport}},
    {"connected, idle",
     state(true, true, false, false, false, 0, false),
     {cmd::kDisconnect, cmd::kChannels1, cmd::kChannels2, cmd::kChannels4, cmd::kChannels8, cmd::kStart,
      cmd::kRecord, cmd::kObdInterface, cmd::kSerialNumber, cmd::kFirmwareVersion, cmd::kOpen}},
    {"connected, idle, data held",
     state(true, true, false, false, false, 7168, true),
     {cmd::kDisconnect, cmd::kChannels1, cmd::kChannels2, cmd::kChannels4, cmd::kChannels8, cmd::kStart,
      cmd::kRecord, cmd::kObdInterface, cmd::kSerialNumber, cmd::kFirmwareVersion, cmd::kNewMeasurement,
      cmd::kOpen, cmd::kSave}},
    {"connected, file shown",
     state(true, true, false, false, true, 7168, true),
     {cmd::kDisconnect, cmd::kNewMeasurement, cmd::kClose, cmd::kSave, cmd::kSerialNumber,
      cmd::kFirmwareVersion, cmd::kExport}},
    {"acquiring",
     state(true, true, true, false, false, 7168, false),
     {cmd::kDisconnect, cmd::kStop, cmd::kRecord, cmd::kSerialNumber, cmd::kFirmwareVersion}},
    {"acquiring and recording",
     state(true, true, true, true, false, 7168, false),
     {cmd::kDisconnect, cmd::kStop, cmd::kSerialNumber, cmd::kFirmwareVersion}},
};

TEST(CommandRules, StatesMakeTheirCommandsAvailable) {
    for (const StateCase& s : kStates) {
        SCOPED_TRACE(s.name);
        for (const CommandInfo& info : commandTable()) {
            // The comparison works both ways. In "disconnected, present" only kOpen and kConnect
            // join kAlways, so kStart must come out disabled there. A command added to the table
            // without being entered in these sets is expected to be disabled everywhere.
            const bool expected = kAlways.count(info.id) != 0 || s.enabled.count(info.id) != 0;
            EXPECT_EQ(commandRule(info.id, s.context).enabled, expected) << info.id << " " << info.menuText;
        }
    }
}

TEST(CommandRules, ChannelModeMarkOnlyForTheCountWhileConnectedWithoutAFile) {
    const CommandId modes[] = {cmd::kChannels1, cmd::kChannels2, cmd::kChannels4, cmd::kChannels8};
    struct Case {
        bool connected, fileShown, running;
        int count;
        CommandId marked;  // 0: none
    };
    // The second case separates mark from availability: while running with 8 channels, kChannels8
    // stays marked although all four modes are disabled. In the last two cases a missing
    // connection or a shown file removes the mark, whatever the count.
    for (const Case& c : {Case{true, false, false, 2, cmd::kChannels2}, Case{true, false, true, 8, cmd::kChannels8},
                          Case{false, false, false, 8, 0}, Case{true, true, false, 4, 0}}) {
        CommandContext context = state(c.connected, true, c.running, false, c.fileShown, 0, false);
        context.channelCount = c.count;
        for (CommandId id : modes) {
            const CommandRuleState rule = commandRule(id, context);
            // Comparing with a filled optional demands that the rule returns false for an unmarked
            // mode. An empty optional, meaning the command has no mark at all, would fail.
            EXPECT_EQ(rule.checked, std::optional<bool>(id == c.marked)) << id << " count " << c.count;
            EXPECT_EQ(rule.enabled, c.connected && !c.fileShown && !c.running) << id;
        }
    }
}

TEST(CommandRules, ViewMarksFollowTheirFlags) {
    CommandContext c;
    // The lambda holds the context by reference, so later assignments to it show in the next call.
    // An empty mark and one that is off both read as false here, which is why the last check looks
    // at has_value itself.
    auto mark = [&](CommandId id) { return commandRule(id, c).checked.value_or(false); };
    EXPECT_TRUE(mark(cmd::kStartPicture));
    EXPECT_FALSE(mark(cmd::kTimeGraph));
    c.displayMode = DisplayMode::TimeGraph;
    c.cursorsShown = true;
    c.dotsOnly = true;
    c.triggerEnabled = true;
    c.toolBarVisible = false;
    // The display mode is already the time graph at this point, so this shows that the mode alone
    // does not set the mark; mathChannelOn has to be set as well.
    EXPECT_FALSE(mark(cmd::kMathChannel));
    c.mathChannelOn = true;
    EXPECT_FALSE(mark(cmd::kStartPicture));
    EXPECT_TRUE(mark(cmd::kTimeGraph));
    EXPECT_TRUE(mark(cmd::kCursor));
    EXPECT_TRUE(mark(cmd::kDots));
    EXPECT_TRUE(mark(cmd::kTrigger));
    EXPECT_TRUE(mark(cmd::kMathChannel));
    EXPECT_FALSE(mark(cmd::kToolbar));
    EXPECT_TRUE(mark(cmd::kStatusBar));
    // Commands without a mark carry none.
    EXPECT_FALSE(commandRule(cmd::kStart, c).checked.has_value());
}

TEST(CommandRules, MathChannelFollowsTheTimeGraphInEveryState) {
    for (const StateCase& s : kStates) {
        SCOPED_TRACE(s.name);
        CommandContext c = s.context;
        for (DisplayMode mode : {DisplayMode::StartPicture, DisplayMode::TimeGraph}) {
            c.displayMode = mode;
            EXPECT_EQ(commandRule(cmd::kMathChannel, c).enabled, mode == DisplayMode::TimeGraph);
        }
    }
}

TEST(CommandRules, ObdPanelFollowsTheObdControllersConnection) {
    CommandContext c = state(true, true, false, false, false, 0, false);
    // state() has just copied connected into obdConnected, so it is cleared here to leave the
    // logger connected and only the OBD controller not.
    c.obdConnected = false;
    EXPECT_FALSE(commandRule(cmd::kObdInterface, c).enabled);
}

}  // namespace
}  // namespace kvx
