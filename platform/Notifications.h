#pragma once

#include <cstdint>

namespace kvx {

// Numbered notifications from worker threads and dialogs to the main window.
inline constexpr std::uint32_t WM_USER = 0x0400;

inline constexpr std::uint32_t WM_CONNECTION_LOST = WM_USER + 1;   // wParam: 1 CMD, 2 DATA, 3 OBD pipe; posted
inline constexpr std::uint32_t WM_OBD_RAWTEXT = WM_USER + 3;       // wParam: text pointer, lParam: length; sent
inline constexpr std::uint32_t WM_OBD_PROMPT = WM_USER + 4;        // sent
inline constexpr std::uint32_t WM_OBD_LINE = WM_USER + 5;          // wParam: pointer to one line; sent
inline constexpr std::uint32_t WM_OBD_DATABLOCK = WM_USER + 7;     // wParam: pointer to 8 (PID, item) pairs; sent
inline constexpr std::uint32_t WM_OBD_TIMEOUT = WM_USER + 8;       // posted
inline constexpr std::uint32_t WM_FILL_DONE = WM_USER + 9;         // wParam: point count; sent
inline constexpr std::uint32_t WM_LAYOUT_CHANGED = WM_USER + 10;   // sent
inline constexpr std::uint32_t WM_TITLE_CHANGED = WM_USER + 11;    // posted
inline constexpr std::uint32_t WM_RECORD_WRITE_FAILED = WM_USER + 12;  // wParam: cause, 13 = disk full; posted
inline constexpr std::uint32_t WM_DEVICE_CHANGE = 0x0219;          // some device arrived or left; posted

// Cause code of a recording write that failed because the disk is full.
inline constexpr std::uint32_t kCauseDiskFull = 13;

}  // namespace kvx
