#pragma once

#include <string_view>

#include "obd/ObdInterfaceListener.h"

namespace kvx {

// What the control panel hears from the OBD session: the model's status and
// control changes, and the interpreter's raw text for its log (CP1250 bytes,
// valid only during the call: the panel copies it).
class ObdPanelListener : public ObdInterfaceListener {
public:
    virtual void appendLog(std::string_view) {}
    // The vehicle diagnosis (ObdSession::diagnosis) changed.
    virtual void diagnosisChanged() {}
    // A live value ("Élő adatok", ObdSession::liveValues) came.
    virtual void liveValuesChanged() {}
};

}  // namespace kvx
