#pragma once

#include <optional>

namespace kvx {

// The state of the three lock keys, for the CAPS, NUM and SCRL panes of the status bar.
struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const LockKeyState&) const = default;
};

// Reads the keyboard's lock indicators from the display server (X11); nullopt
// where the platform does not tell (offscreen, Wayland without X11).
std::optional<LockKeyState> queryLockKeys();

}  // namespace kvx
