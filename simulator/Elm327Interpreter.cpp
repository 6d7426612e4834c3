/*
 * Plays the interpreter chip between a logger's serial line and the simulated car: text requests
 * in, text answers out. receive() gathers characters up to a carriage return, and line() sends AT
 * commands to executeAt() and hex requests to vehicleRequest(), which opens the bus and asks the
 * vehicle model. When the scenario delays answers, line() writes the answer into a buffer, and
 * advance() delivers it once the caller's clock is late enough, so the caller must keep passing
 * its time. poll() is a short way in for one live value, past the gathering of a line.
 */
#include "simulator/Elm327Interpreter.h"

#include <cstdio>

#include "simulator/DiagnosisAnswers.h"
#include "simulator/ElmProtocol.h"
#include "simulator/TroubleCodeFrames.h"

namespace kvx::sim {

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Valid only for characters that isHexDigit() accepts, so letters must be upper case by now.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True for the stem and exactly one of `digits`: with stem "E" and "01", "E1" matches, "E" and
// "E10" do not.
bool isOneOf(std::string_view command, std::string_view stem, std::string_view digits) {
    return command.size() == stem.size() + 1 && command.starts_with(stem) &&
           digits.find(command.back()) != std::string_view::npos;
}

}  // namespace

// Collects a slow answer until the logger's time reaches it; what does not fit is lost.
class Elm327Interpreter::HeldOutput final : public InterpreterOutput {
public:
    // Writes into the interpreter's own buffer and length, so the text outlives this short-lived
    // object. It appends; the length must be zero before a new answer starts.
    HeldOutput(std::array<char, kHeldMax>& buffer, std::size_t& length) : mBuffer(buffer), mLength(length) {}
    void put(std::string_view text) override {
        for (char c : text)
            if (mLength < mBuffer.size()) mBuffer[mLength++] = c;
    }

private:
    std::array<char, kHeldMax>& mBuffer;
    std::size_t& mLength;
};

Elm327Interpreter::Elm327Interpreter() : Elm327Interpreter(ScenarioVehicle{}) {}

Elm327Interpreter::Elm327Interpreter(const ScenarioVehicle& vehicle) { setVehicle(vehicle); }

void Elm327Interpreter::setVehicle(const ScenarioVehicle& vehicle) {
    // The model comes first, because reset() takes the start format and quirks from it.
    mModel.setVehicle(vehicle);
    reset();
}

// Also serves "ATD" by itself, so it leaves the gathered line and a held answer alone; reset()
// adds those.
void Elm327Interpreter::defaults() {
    const InterpreterQuirks& q = mModel.vehicle().quirks;
    const ElmPowerUpFormat& start = mModel.vehicle().format;
    mFormat = ElmFormat{.lineFeeds = start.linefeeds,
                        .spaces = start.spaces,
                        .headers = start.headers,
                        .autoFormat = true,
                        .protocol = 0,
                        .lowerCaseHex = q.lowerCaseHex,
                        .strayByte = q.strayByte,
                        .doublePrompt = q.doublePrompt};
    // The quirk only decides how echo starts; "ATE1" can still switch it on.
    mEcho = start.echo && !q.echoOff;
    mProtocol = elmprotocol::kAutomatic;
    mAutomatic = true;
    // 0 means that no bus is open, so the next car request has to open one.
    mOpenProtocol = 0;
}

void Elm327Interpreter::reset() {
    defaults();
    mLineLength = 0;
    mHeldLength = 0;
    mHolding = false;
}

void Elm327Interpreter::advance(double seconds, InterpreterOutput& out) {
    // A request at 10.0 s with a delay of 0.5 s is delivered by the first call whose time is 10.5
    // s or later.
    if (!mHolding || seconds < mHeldUntil) return;
    out.put(std::string_view(mHeld.data(), mHeldLength));
    mHeldLength = 0;
    mHolding = false;
}

void Elm327Interpreter::interrupt(InterpreterOutput& out) {
    // A character that arrives while the interpreter waits for the car stops
    // the request; the input that did it is lost.
    mHolding = false;
    mHeldLength = 0;
    mLineLength = 0;
    ElmWriter w(out, mFormat);
    w.line("STOPPED");
    w.prompt();
}

void Elm327Interpreter::receive(std::string_view bytes, double seconds, InterpreterOutput& out) {
    // An answer that is due goes out before the new characters are looked at; otherwise they would
    // count as an interruption and discard it.
    advance(seconds, out);
    for (char c : bytes) {
        if (c == '\n' || c == '\0') continue;  // the interpreter ignores line feeds
        // Line feeds were skipped above, so a request ending in CR LF does not stop itself. The
        // other characters of `bytes` are dropped together with this one.
        if (mHolding) {
            interrupt(out);
            return;
        }
        if (c != '\r') {
            // An overlong request keeps its first characters; it is unknown anyway.
            if (mLineLength < kLineMax) mLine[mLineLength] = c;
            // Counts on past kLineMax although nothing more is kept; that is how the end of the
            // line recognises an overlong request.
            ++mLineLength;
            continue;
        }
        const bool overlong = mLineLength > kLineMax;
        const std::size_t length = overlong ? kLineMax : mLineLength;
        mLineLength = 0;
        line(std::string_view(mLine.data(), length), overlong, seconds, out);
    }
}

void Elm327Interpreter::line(std::string_view request, bool overlong, double seconds, InterpreterOutput& out) {
    ElmWriter w(out, mFormat);
    if (mEcho) {
        // The echo repeats the request as it was sent, before spaces and case are evened out.
        out.put(request);
        w.endLine();
    }
    // Spaces are insignificant and letters have no case for the interpreter.
    std::array<char, kLineMax> text{};
    std::size_t length = 0;
    for (char c : request)
        if (c != ' ') text[length++] = upper(c);
    const std::string_view command(text.data(), length);
    if (overlong) {
        w.line("?");
    } else if (command.starts_with("AT")) {
        executeAt(command.substr(2), w);
    } else if (length > 0) {
        // "01 0C" arrives as "010C" and gives the bytes 01 0C; "010" has an odd digit and gets
        // "?". An empty line gets just the prompt.
        bool hex = length % 2 == 0;
        for (char c : command) hex = hex && isHexDigit(c);
        if (!hex) {
            w.line("?");
        } else {
            std::array<std::uint8_t, kLineMax / 2> data{};
            for (std::size_t i = 0; i < length / 2; ++i)
                data[i] = static_cast<std::uint8_t>(hexValue(command[2 * i]) * 16 + hexValue(command[2 * i + 1]));
            const InterpreterQuirks& q = mModel.vehicle().quirks;
            // Leaves without a prompt too, so the logger hears nothing after the echo.
            if (q.noAnswer) return;
            if (q.answerDelay > 0.0) {
                // The answer is worked out now, with the values at the time of the request, and
                // only its delivery waits. The prompt is held with it, while the echo has already
                // gone out.
                HeldOutput held(mHeld, mHeldLength);
                ElmWriter later(held, mFormat);
                vehicleRequest(data.data(), length / 2, seconds, later);
                later.prompt();
                mHolding = true;
                mHeldUntil = seconds + q.answerDelay;
                return;
            }
            vehicleRequest(data.data(), length / 2, seconds, w);
        }
    }
    w.prompt();
}

// Answers as if "01" and the PID had been received, but at once: the answer delay is not applied,
// and a line being gathered is not touched.
void Elm327Interpreter::poll(std::uint8_t pid, double seconds, InterpreterOutput& out) {
    ElmWriter w(out, mFormat);
    if (mEcho) {
        char request[8];
        const int n = std::snprintf(request, sizeof request, "01%02X", pid);
        out.put(std::string_view(request, static_cast<std::size_t>(n)));
        w.endLine();
    }
    if (mModel.vehicle().quirks.noAnswer) return;
    const std::uint8_t data[2] = {0x01, pid};
    vehicleRequest(data, 2, seconds, w);
    w.prompt();
}

// True when a request may go on to the car; otherwise the reason has been written already and the
// caller adds nothing. An opened bus stays open until a reset, "ATD", "ATPC" or a new protocol
// choice clears mOpenProtocol.
bool Elm327Interpreter::openBus(ElmWriter& w) {
    if (mOpenProtocol != 0) return true;
    const ScenarioVehicle& car = mModel.vehicle();
    if (car.quirks.busInitError) {
        w.line("BUS INIT: ...ERROR");
        return false;
    }
    const bool carAwake = car.ignition != Ignition::Off;
    if (mAutomatic) {
        w.line("SEARCHING...");
        if (!carAwake) {
            w.line("UNABLE TO CONNECT");
            return false;
        }
        // The search takes the car's protocol directly. mProtocol keeps the user's choice, so a
        // closed bus is searched for again.
        mOpenProtocol = car.protocol;
        mFormat.protocol = mOpenProtocol;
        return true;
    }
    const bool reached = carAwake && mProtocol == car.protocol;
    // Protocols with a bus initialisation report it whether it works or not; the others say
    // nothing on success, and the answer follows directly.
    if (elmprotocol::hasBusInit(mProtocol)) {
        w.line(reached ? "BUS INIT: ...OK" : "BUS INIT: ...ERROR");
    } else if (!reached) {
        w.line(elmprotocol::isCan(mProtocol) ? "CAN ERROR" : "NO DATA");
    }
    if (reached) {
        mOpenProtocol = mProtocol;
        mFormat.protocol = mOpenProtocol;
    }
    return reached;
}

void Elm327Interpreter::vehicleRequest(const std::uint8_t* bytes, std::size_t count, double seconds, ElmWriter& w) {
    if (!openBus(w)) return;
    if (mModel.vehicle().quirks.stopped) {
        w.line("STOPPED");
        return;
    }
    const std::uint8_t mode = bytes[0];
    // Every control unit answers in turn; one that does not support a PID keeps silent.
    const int units = static_cast<int>(mModel.unitCount());
    if (mode == 0x01 && count == 2) {
        bool answered = false;
        for (int unit = 0; unit < units; ++unit) {
            std::array<std::uint8_t, 2 + VehicleModel::kMaxData> answer{0x41, bytes[1]};
            const std::size_t n = mModel.mode01(bytes[1], seconds, answer.data() + 2, static_cast<std::size_t>(unit));
            // A silent unit is skipped, and "NO DATA" is written only if no unit answered. A Mode
            // 01 request with more than one PID does not get here and ends in "NO DATA" as well.
            if (n == 0) continue;
            w.message(answer.data(), 2 + n, unit);
            answered = true;
        }
        if (answered) return;
    } else if ((mode == 0x03 || mode == 0x07 || mode == 0x0A) && count == 1) {
        for (int unit = 0; unit < units; ++unit) {
            const auto u = static_cast<std::size_t>(unit);
            // The answer's first byte is 43, 47 or 4A for Modes 03, 07 and 0A. Each unit's list is
            // passed on even when it is empty.
            writeTroubleCodes(w, static_cast<std::uint8_t>(mode + 0x40),
                              mode == 0x03 ? mModel.storedCodes(u)
                                           : mode == 0x07 ? mModel.pendingCodes(u) : mModel.permanentCodes(u),
                              elmprotocol::isCan(mOpenProtocol), unit);
        }
        return;
    } else if (mode == 0x02 && count == 3) {
        // The engine's frame; the other units keep none.
        if (writeFreezeFrame(w, mModel, bytes[1], bytes[2])) return;
    } else if (mode == 0x09 && count == 2) {
        if (writeVehicleInfo(w, mModel.vehicle(), bytes[1], elmprotocol::isCan(mOpenProtocol))) return;
    } else if (mode == 0x04 && count == 1) {
        // The codes are cleared once in the model, then each unit confirms with its own 44.
        mModel.clearCodes();
        const std::uint8_t cleared = 0x44;
        for (int unit = 0; unit < units; ++unit) w.message(&cleared, 1, unit);
        return;
    }
    // Reached by unknown modes, by known ones with a wrong number of bytes, and when the freeze
    // frame or vehicle information has nothing to give.
    w.line("NO DATA");
}

void Elm327Interpreter::executeAt(std::string_view command, ElmWriter& w) {
    const auto ok = [&w] { w.line("OK"); };
    if (command == "Z" || command == "WS") {
        // Resets the interpreter but not the model: codes cleared by Mode 04 stay cleared.
        reset();
        w.endLine();
        w.line(kBanner);
        return;
    }
    if (command == "D") {
        defaults();
        ok();
        return;
    }
    if (command == "I") {
        w.line(kBanner);
        return;
    }
    if (command == "@1") {
        w.line("OBDII to RS232 Interpreter");
        return;
    }
    if (isOneOf(command, "E", "01")) {
        mEcho = command.back() == '1';
        ok();
        return;
    }
    if (isOneOf(command, "L", "01")) {
        mFormat.lineFeeds = command.back() == '1';
        ok();
        return;
    }
    if (isOneOf(command, "S", "01")) {
        mFormat.spaces = command.back() == '1';
        ok();
        return;
    }
    if (isOneOf(command, "H", "01")) {
        mFormat.headers = command.back() == '1';
        ok();
        return;
    }
    if (command == "CAF0" || command == "CAF1") {
        mFormat.autoFormat = command.back() == '1';
        ok();
        return;
    }
    // Accepted for the logger's sake but without effect here. The leading "AT" is already gone, so
    // "ATAT1" arrives as "AT1".
    if (command == "AL" || isOneOf(command, "M", "01") || isOneOf(command, "AT", "012") ||
        (command.size() == 4 && command.starts_with("ST") && isHexDigit(command[2]) && isHexDigit(command[3]))) {
        ok();
        return;
    }
    if (command == "PC") {
        // Closes the bus but keeps the chosen protocol; the next request opens it again.
        mOpenProtocol = 0;
        ok();
        return;
    }
    if ((command.starts_with("SP") || command.starts_with("TP")) && command.size() >= 3 && command.size() <= 4) {
        // "SP6" fixes protocol 6, while "SPA6" starts with 6 and stays automatic. With three
        // characters the last is the protocol itself, so "SPA" chooses protocol A.
        const bool tryFirst = command.size() == 4;
        const char digit = command.back();
        if ((tryFirst && command[2] != 'A') || !isHexDigit(digit) || hexValue(digit) > elmprotocol::kLast) {
            w.line("?");
            return;
        }
        mProtocol = hexValue(digit);
        mAutomatic = tryFirst || mProtocol == elmprotocol::kAutomatic;
        // Any bus opened under the earlier choice no longer counts, even if the same protocol is
        // chosen again.
        mOpenProtocol = 0;
        ok();
        return;
    }
    if (command == "DP") {
        if (!mAutomatic) {
            w.line(elmprotocol::name(mProtocol));
        } else if (mOpenProtocol != 0) {
            w.text("AUTO, ");
            w.line(elmprotocol::name(mOpenProtocol));
        } else {
            w.line("AUTO");
        }
        return;
    }
    if (command == "DPN") {
        // In automatic mode with a bus open on protocol 6 this shows "A6"; with protocol 6 fixed
        // it shows "6".
        const int shown = mAutomatic && mOpenProtocol != 0 ? mOpenProtocol : mProtocol;
        char text[4];
        const int n = std::snprintf(text, sizeof text, "%s%X", mAutomatic ? "A" : "", static_cast<unsigned>(shown));
        w.line(std::string_view(text, static_cast<std::size_t>(n)));
        return;
    }
    if (command == "RV") {
        const ScenarioVehicle& car = mModel.vehicle();
        const double byIgnition = car.ignition == Ignition::Running ? 13.8 : car.ignition == Ignition::On ? 12.3 : 12.6;
        char volts[16];
        // A scenario voltage of zero or more wins; a negative one means that none is given, and
        // the ignition decides: 13.8 running, 12.3 on, 12.6 otherwise.
        const int n = std::snprintf(volts, sizeof volts, "%.1fV", car.batteryVolts >= 0.0 ? car.batteryVolts : byIgnition);
        w.line(std::string_view(volts, static_cast<std::size_t>(n)));
        return;
    }
    w.line("?");
}

}  // namespace kvx::sim
