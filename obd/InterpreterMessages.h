#pragma once

#include <span>
#include <string_view>

#include "platform/Cp1250Literal.h"

namespace kvx {

// The interpreter's status and error messages the program recognises, and
// what each one does. Tested in table order, by a prefix that ignores case, so
// the longer of two messages with a common start comes first.
struct InterpreterMessage {
    enum class Action {
        Status,          // the text becomes the control panel's status
        InterfaceReady,  // the interpreter restarted: not connected, then the status
        MessageBox,      // the text is shown in a message box; the status stays
    };
    // What the message says about the request it answers instead of data.
    enum class Outcome {
        None,    // nothing: a status, a protocol name, the interpreter's banner
        NoData,  // the vehicle had nothing to answer
        Failed,  // the request did not get through
    };
    std::string_view prefix;
    Action action;
    Cp1250Literal<48> text;
    Outcome outcome = Outcome::None;
};

std::span<const InterpreterMessage> interpreterMessages();

// The first message whose prefix begins `line`, or nullptr.
const InterpreterMessage* findInterpreterMessage(std::string_view line);

}  // namespace kvx
