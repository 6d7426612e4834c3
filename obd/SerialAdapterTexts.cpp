/*
 * Builds the user's messages from fixed sentences with a "%1" in them, which withPort replaces by
 * the port. The functions keep no state, and each call returns a new string.
 */
#include "obd/SerialAdapterTexts.h"

namespace kvx::serialtext {

namespace {

// The text with its "%1" replaced by the port.
std::string withPort(std::string_view text, std::string_view port) {
    std::string out(text);
    const std::size_t at = out.find("%1");
    // Only the first "%1" is replaced, and the result is not searched again, so a "%1" within the
    // port name stays as it is. A text without the mark comes back unchanged.
    if (at != std::string::npos) out.replace(at, 2, port);
    return out;
}

}  // namespace

std::string noAdapter(std::string_view port) { return withPort("Nem található ELM327 adapter a(z) %1 porton.", port); }

std::string adapterGone(std::string_view port) {
    return withPort("Megszakadt a kapcsolat az ELM327 adapterrel a(z) %1 porton. Ellenőrizze az adaptert, majd csatlakozzon újra.", port);
}

std::string openFailed(SerialPort::OpenResult result, std::string_view port) {
    switch (result) {
    case SerialPort::OpenResult::Busy:
        return withPort("A(z) %1 port foglalt: egy másik program használja. Zárja be azt a programot (például egy "
                        "terminálprogramot vagy a ModemManagert), majd próbálja újra.",
                        port);
    case SerialPort::OpenResult::NotPermitted:
        return withPort("Nincs jogosultsága a(z) %1 port megnyitásához. Vegye fel a felhasználóját a dialout csoportba "
                        "(sudo usermod -aG dialout $USER), majd jelentkezzen ki és be újra.",
                        port);
    case SerialPort::OpenResult::NotFound:
        return withPort("A(z) %1 port nem létezik. Ellenőrizze, hogy az adapter csatlakoztatva van-e.", port);
    case SerialPort::OpenResult::NotSerial:
        return withPort("A(z) %1 nem soros port.", port);
    // These two share the general sentence below the switch, which also keeps a return on every
    // path.
    case SerialPort::OpenResult::Opened:
    case SerialPort::OpenResult::Failed:
        break;
    }
    return withPort("A(z) %1 port nem nyitható meg.", port);
}

}  // namespace kvx::serialtext
