/*
 * Gives each menu and toolbar command a fixed number, which commandRule and channelModeOf switch
 * on to decide its state. The values follow no usable order, so code must compare against the
 * names and not compute one id from another. Two commands handled in the same switch need
 * different values, or it does not compile.
 */
#pragma once

#include <cstdint>

namespace kvx {

using CommandId = std::uint32_t;

// The command ids of the menu and the toolbar.
namespace cmd {

// File
inline constexpr CommandId kNewMeasurement = 57600;
inline constexpr CommandId kOpen = 32795;
inline constexpr CommandId kClose = 57602;
inline constexpr CommandId kSave = 57603;
inline constexpr CommandId kExport = 32880;
// This id and the next three have no case in commandRule, so they stay enabled even while an
// acquisition runs.
inline constexpr CommandId kSaveImage = 32881;
inline constexpr CommandId kPrint = 32882;
inline constexpr CommandId kSavePdf = 32883;
inline constexpr CommandId kSettings = 32866;
inline constexpr CommandId kExit = 57665;
// Edit (present in the menu, never handled)
inline constexpr CommandId kUndo = 57643;
inline constexpr CommandId kCut = 57635;
inline constexpr CommandId kCopy = 57634;
inline constexpr CommandId kPaste = 57637;
// KVX-4100
inline constexpr CommandId kConnect = 32780;
inline constexpr CommandId kDisconnect = 32781;
// The four ids are not evenly spaced (32839, 32841, 32843, 32844), which is why channelModeOf maps
// them one by one.
inline constexpr CommandId kChannels1 = 32839;
inline constexpr CommandId kChannels2 = 32841;
inline constexpr CommandId kChannels4 = 32843;
inline constexpr CommandId kChannels8 = 32844;
inline constexpr CommandId kStart = 32789;
inline constexpr CommandId kRecord = 32863;
inline constexpr CommandId kStop = 32788;
// OBD
inline constexpr CommandId kObdInterface = 32851;
// From here to kClearDtc the rule is a constant disabled, whatever the link reports; kObdInterface
// above depends on the state.
inline constexpr CommandId kResetReader = 32805;
inline constexpr CommandId kObdEcuStart = 32853;
inline constexpr CommandId kObdEcuStop = 32854;
inline constexpr CommandId kReadDtcCountRi = 32806;
inline constexpr CommandId kReadDtcMode3 = 32809;
inline constexpr CommandId kReadDtcMode7 = 32819;
inline constexpr CommandId kClearDtc = 32812;
// View
inline constexpr CommandId kToolbar = 59392;
inline constexpr CommandId kStatusBar = 59393;
inline constexpr CommandId kDefaultView = 32807;
inline constexpr CommandId kStartPicture = 32836;
inline constexpr CommandId kTimeGraph = 32828;
inline constexpr CommandId kCursor = 32838;
inline constexpr CommandId kDots = 32848;
inline constexpr CommandId kTrigger = 32870;
// Measurements and reference take the default rule and so carry no check mark, unlike the math
// channel after them.
inline constexpr CommandId kMeasurements = 32884;
inline constexpr CommandId kReference = 32871;
inline constexpr CommandId kMathChannel = 32872;
// Help
inline constexpr CommandId kDriverVersion = 32775;
inline constexpr CommandId kSerialNumber = 32857;
inline constexpr CommandId kFirmwareVersion = 32777;
inline constexpr CommandId kAbout = 57664;

}  // namespace cmd

// Resource numbers that other parts of the program refer to.
namespace res {
// A plain int in a namespace of its own, since it numbers a pane and has no rule as a command.
inline constexpr int kEmptyPaneId = 59142;  // fifth status-bar pane
}  // namespace res

}  // namespace kvx
