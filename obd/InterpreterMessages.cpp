/*
 * Recognises the interpreter's own messages among its answer lines and says how the program should
 * react to each. The knowledge sits in one constant table, where an entry joins the prefix to look
 * for with an action, a text for the user and an outcome for the pending request.
 * findInterpreterMessage() walks the table from the top and returns the first entry that fits, so
 * the order of entries is part of the behaviour. Nothing here carries out an action; that is left
 * to the caller, which reads it from the entry returned.
 */
#include "obd/InterpreterMessages.h"

#include <array>

#include "obd/ObdText.h"

namespace kvx {
namespace {

// Order matters where one prefix begins another. Here that is true of "AUTO", which must stay
// after the "AUTO, ..." entries: placed before them, it would take "AUTO, ISO 9141-2" and the user
// would see only "Protokoll: AUTO". "DATA ERROR" and "<DATA ERROR" differ in their first
// character, so neither can hide the other. Entries without a fourth value have the outcome None,
// so a restart such as "LV RESET" is reported through its action and not as a failed request. "NO
// DATA" alone has the outcome NoData. The array takes its size from the list, so a new entry needs
// no count changed.
constexpr std::array kMessages = {
    InterpreterMessage{"BUFFER FULL", InterpreterMessage::Action::Status, "Hiba: BUFFER FULL",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"BUS BUSY", InterpreterMessage::Action::Status, "Hiba: BUS BUSY",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"BUS ERROR", InterpreterMessage::Action::Status, "Hiba: BUS ERROR",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"CAN ERROR", InterpreterMessage::Action::Status, "Hiba: CAN ERROR",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"FB ERROR", InterpreterMessage::Action::Status, "Hiba: FB ERROR",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"DATA ERROR", InterpreterMessage::Action::Status, "Hiba: DATA ERROR",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"<DATA ERROR", InterpreterMessage::Action::Status, "Hiba: <DATA ERROR",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"NO DATA", InterpreterMessage::Action::Status, "Hiba: Nincs adat", InterpreterMessage::Outcome::NoData},
    InterpreterMessage{"<RX ERROR", InterpreterMessage::Action::Status, "Hiba: <RX ERROR",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"UNABLE TO CONNECT", InterpreterMessage::Action::Status, "Hiba: Nem lehet csatlakozni.",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"SEARCHING...", InterpreterMessage::Action::Status, "Jármű keresése..."},
    InterpreterMessage{"BUS INIT: ...ERROR", InterpreterMessage::Action::Status, "Inicializálási hiba.",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"BUS INIT: ...OK", InterpreterMessage::Action::Status, "Inicializálás sikeres."},
    InterpreterMessage{"BUS INIT: ERROR", InterpreterMessage::Action::Status, "Inicializálási hiba.",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"BUS INIT: OK", InterpreterMessage::Action::Status, "Inicializálás sikeres."},
    InterpreterMessage{"ELM327", InterpreterMessage::Action::InterfaceReady, "Interfész kész."},
    InterpreterMessage{"OBDII to RS232 Interpreter", InterpreterMessage::Action::InterfaceReady, "Interfész kész."},
    InterpreterMessage{"STOPPED", InterpreterMessage::Action::Status, "Hiba: A kérés megszakadt (STOPPED)",
                       InterpreterMessage::Outcome::Failed},
    InterpreterMessage{"ACT ALERT", InterpreterMessage::Action::Status, "Figyelem: Nincs aktivitás (ACT ALERT)"},
    // The interpreter restarted on its own and is back at its defaults.
    InterpreterMessage{"LV RESET", InterpreterMessage::Action::InterfaceReady, "Hiba: Alacsony tápfeszültség (LV RESET)"},
    InterpreterMessage{"ERR94", InterpreterMessage::Action::InterfaceReady, "Hiba: CAN-hiba, újraindulás (ERR94)"},
    InterpreterMessage{"SAE J1850 PWM", InterpreterMessage::Action::Status, "Protokoll: SAE J1850 PWM"},
    InterpreterMessage{"SAE J1850 VPW", InterpreterMessage::Action::Status, "Protokoll: SAE J1850 VPW"},
    InterpreterMessage{"ISO 9141-2", InterpreterMessage::Action::Status, "Protokoll: ISO 9141-2"},
    InterpreterMessage{"ISO 14230-4 (KWP 5BAUD)", InterpreterMessage::Action::Status, "Protokoll: ISO 14230-4 (KWP 5BAUD)"},
    InterpreterMessage{"ISO 14230-4 (KWP FAST)", InterpreterMessage::Action::Status, "Protokoll: ISO 14230-4 (KWP FAST)"},
    InterpreterMessage{"ISO 15765-4 (CAN 11/500)", InterpreterMessage::Action::Status, "Protokoll: ISO 15765-4 (CAN 11/500)"},
    InterpreterMessage{"ISO 15765-4 (CAN 29/500)", InterpreterMessage::Action::Status, "Protokoll: ISO 15765-4 (CAN 29/500)"},
    InterpreterMessage{"ISO 15765-4 (CAN 11/250)", InterpreterMessage::Action::Status, "Protokoll: ISO 15765-4 (CAN 11/250)"},
    InterpreterMessage{"ISO 15765-4 (CAN 29/250)", InterpreterMessage::Action::Status, "Protokoll: ISO 15765-4 (CAN 29/250)"},
    InterpreterMessage{"AUTO, SAE J1850 PWM", InterpreterMessage::Action::Status, "Protokoll: AUTO, SAE J1850 PWM"},
    InterpreterMessage{"AUTO, SAE J1850 VPW", InterpreterMessage::Action::Status, "Protokoll: AUTO, SAE J1850 VPW"},
    InterpreterMessage{"AUTO, ISO 9141-2", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 9141-2"},
    InterpreterMessage{"AUTO, ISO 14230-4 (KWP 5BAUD)", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 14230-4 (KWP 5BAUD)"},
    InterpreterMessage{"AUTO, ISO 14230-4 (KWP FAST)", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 14230-4 (KWP FAST)"},
    InterpreterMessage{"AUTO, ISO 15765-4 (CAN 11/500)", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 15765-4 (CAN 11/500)"},
    InterpreterMessage{"AUTO, ISO 15765-4 (CAN 29/500)", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 15765-4 (CAN 29/500)"},
    InterpreterMessage{"AUTO, ISO 15765-4 (CAN 11/250)", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 15765-4 (CAN 11/250)"},
    InterpreterMessage{"AUTO, ISO 15765-4 (CAN 29/250)", InterpreterMessage::Action::Status, "Protokoll: AUTO, ISO 15765-4 (CAN 29/250)"},
    InterpreterMessage{"AUTO", InterpreterMessage::Action::Status, "Protokoll: AUTO"},
    InterpreterMessage{"FERR", InterpreterMessage::Action::MessageBox, "OBD Msg: FERR\r\n"},
    InterpreterMessage{"PERR", InterpreterMessage::Action::MessageBox, "OBD Msg: PERR\r\n"},
    InterpreterMessage{"OERR", InterpreterMessage::Action::MessageBox, "OBD Msg: OERR\r\n"},};

}  // namespace

// The span refers to the constant table itself, which lives as long as the program. Callers may
// keep it, and they see the entries in the order in which they are tested.
std::span<const InterpreterMessage> interpreterMessages() { return kMessages; }

// The pointer returned leads into the constant table, so it stays valid and must not be deleted.
// The line is needed only during the call.
const InterpreterMessage* findInterpreterMessage(std::string_view line) {
    // The search is linear and stops at the first hit. For "AUTO, SAE J1850 VPW" it passes the
    // plain "SAE J1850 VPW" entry, which does not begin the line, and stops at the entry with
    // "AUTO, " in front. A line that holds just "AUTO" passes all of those and stops at the short
    // entry.
    for (const InterpreterMessage& message : kMessages) {
        // Only the start of the line has to fit, so a version after the name does no harm: "ELM327
        // v1.5" finds the "ELM327" entry. For the same reason, a message with other characters in
        // front of it is not found.
        if (obdtext::startsWithIgnoreCase(line, message.prefix)) return &message;
    }
    // An ordinary data line such as "41 0C 1A F8" gets here after every entry has been tried. Null
    // therefore means "not a known message", and callers must check for it before they read an
    // action or a text.
    return nullptr;
}

}  // namespace kvx
