#pragma once

namespace kvx {

// What the OBD interface model tells its owner. The control panel redraws on
// the first two; the OBD controller acts on the last two (they need the link).
// Every call comes on the user-interface thread, inside the model operation.
class ObdInterfaceListener {
public:
    virtual ~ObdInterfaceListener() = default;
    // The status text changed: show the fields, scroll the log to its end, take the focus.
    virtual void statusChanged() {}
    // Enable flags, connection, MIL, busy or catalogue marks changed: refresh the controls.
    virtual void controlsChanged() {}
    // The data block was emptied: write eight zero PIDs to the logger and
    // send the new (empty) data block to the main window.
    virtual void dataBlockCleared() {}
    // The vehicle supports PIDs beyond 20: after a 500 ms pause queue
    // "0120\r\n" and mark the interface busy.
    virtual void morePidsWanted() {}
};

}  // namespace kvx
