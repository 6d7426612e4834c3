/*
 * Answers OBD requests with a fixed, idling car and keeps no history beyond the line being
 * received, the echo switch and whether the bus search was shown. Received characters collect
 * until a CR; the line is then echoed, normalised and sent either to the AT commands or to the hex
 * request decoder, and a prompt closes it. Polls from the logger skip the line buffer and go
 * directly to the Mode 01 answers.
 */
#include "simulator/MinimalObdInterpreter.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace kvx::sim {

namespace {

constexpr std::string_view kVersionLine = "ELM327 v1.5\r\n";
constexpr std::string_view kLineEnd = "\r\n";

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Expects a digit or an upper case letter A to F; callers convert with upper() and check with
// isHexDigit() first.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Writes "41 PP AA BB ..\r\n".
void putAnswer(InterpreterOutput& out, std::uint8_t mode, std::uint8_t pid, const std::uint8_t* data,
               std::size_t count) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%02X %02X", mode, pid);
    // Each byte adds three characters, and the limit keeps room for them and the terminating zero.
    for (std::size_t i = 0; i < count && n > 0 && static_cast<std::size_t>(n) + 4 < sizeof text; ++i)
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " %02X", data[i]);
    out.put(std::string_view(text, static_cast<std::size_t>(n)));
    out.put(kLineEnd);
}

}  // namespace

void MinimalObdInterpreter::reset() {
    mLineLength = 0;
    mEcho = true;
    mBusSearched = false;
}

void MinimalObdInterpreter::receive(std::string_view bytes, double seconds, InterpreterOutput& out) {
    for (char c : bytes) {
        if (c == '\n' || c == '\0') continue;  // the interpreter ignores line feeds
        if (c != '\r') {
            // An overlong request keeps its first characters; it is unknown anyway.
            if (mLineLength < kLineMax) mLine[mLineLength] = c;
            // Counts past the buffer on purpose: 128 characters still fit, while a count of 129
            // marks the line as overlong when the CR comes.
            ++mLineLength;
            continue;
        }
        const std::size_t length = mLineLength < kLineMax ? mLineLength : kLineMax;
        const std::string_view request(mLine.data(), length);
        // The echo is written before the command runs, so ATE0 is still echoed itself and the
        // change shows from the next request on.
        if (mEcho) {
            out.put(request);
            out.put(kLineEnd);
        }
        if (mLineLength > kLineMax) {
            out.put("?\r\n");
        } else if (length > 0) {
            execute(request, seconds, out);
        }
        out.put("\r\n>");
        // A packet may end in the middle of a request; the count survives between calls and
        // restarts only here or in reset().
        mLineLength = 0;
    }
}

// Leaves mLine alone, so a request the host has half sent is not disturbed. It also neither shows
// nor uses up the search message. PID 0x0C is echoed as 010C.
void MinimalObdInterpreter::poll(std::uint8_t pid, double seconds, InterpreterOutput& out) {
    char request[8];
    const int n = std::snprintf(request, sizeof request, "01%02X", pid);
    if (mEcho) {
        out.put(std::string_view(request, static_cast<std::size_t>(n)));
        out.put(kLineEnd);
    }
    answerMode01(pid, seconds, out);
    out.put("\r\n>");
}

void MinimalObdInterpreter::execute(std::string_view request, double seconds, InterpreterOutput& out) {
    // Spaces are insignificant and letters have no case for the interpreter.
    std::array<char, kLineMax> text{};
    // The request is at most kLineMax long and can only shrink here, so the copy fits.
    std::size_t length = 0;
    for (char c : request)
        if (c != ' ') text[length++] = upper(c);
    const std::string_view command(text.data(), length);
    if (command.starts_with("AT")) {
        executeAt(command.substr(2), out);
        return;
    }
    // Requests are whole bytes, two digits each, so a single digit or an odd count is refused
    // before decoding.
    if (length < 2 || length % 2 != 0) {
        out.put("?\r\n");
        return;
    }
    for (char c : command)
        if (!isHexDigit(c)) {
            out.put("?\r\n");
            return;
        }
    const auto byteAt = [&](std::size_t i) {
        return static_cast<std::uint8_t>(hexValue(command[2 * i]) * 16 + hexValue(command[2 * i + 1]));
    };
    const std::uint8_t mode = byteAt(0);
    // Shown for the first well-formed hex request after a reset, ATPC or ATSP, even one that then
    // ends in NO DATA or a question mark.
    if (!mBusSearched) {
        out.put("SEARCHING...\r\n");
        mBusSearched = true;
    }
    static constexpr std::uint8_t kNoCodes[6] = {0, 0, 0, 0, 0, 0};
    switch (mode) {
    case 0x01:
        if (length == 4)
            answerMode01(byteAt(1), seconds, out);
        else
            out.put("?\r\n");
        return;
    case 0x03:
    case 0x07:
        // The first zero goes through the pid parameter and five more follow, so mode 03 prints 43
        // and six times 00.
        if (length == 2)
            putAnswer(out, static_cast<std::uint8_t>(mode + 0x40), kNoCodes[0], kNoCodes + 1, 5);
        else
            out.put("?\r\n");
        return;
    case 0x04:
        if (length == 2) {
            out.put("44\r\n");
        } else {
            out.put("?\r\n");
        }
        return;
    default:
        out.put("NO DATA\r\n");
        return;
    }
}

// The text arrives without spaces and in upper case, so "at sp 6" is compared here as SP6.
void MinimalObdInterpreter::executeAt(std::string_view command, InterpreterOutput& out) {
    if (command == "Z") {
        // Also turns the echo back on and makes the next vehicle request search again.
        reset();
        out.put(kLineEnd);
        out.put(kVersionLine);
        return;
    }
    if (command == "I") {
        out.put(kVersionLine);
        return;
    }
    if (command == "E0" || command == "E1") {
        mEcho = command[1] == '1';
        out.put("OK\r\n");
        return;
    }
    if (command == "PC") {
        mBusSearched = false;
        out.put("OK\r\n");
        return;
    }
    // Takes one digit from 0 to C. The number is not kept; the only effect is a new bus search.
    if (command.size() == 3 && command.starts_with("SP") && isHexDigit(command[2]) && hexValue(command[2]) <= 0xC) {
        mBusSearched = false;
        out.put("OK\r\n");
        return;
    }
    // Acknowledged without changing any state.
    if (command == "L0" || command == "L1" || command == "H0" || command == "H1" || command == "S0" ||
        command == "S1" || command == "D") {
        out.put("OK\r\n");
        return;
    }
    if (command == "DP") {
        out.put("AUTO, ISO 15765-4 (CAN 11/500)\r\n");
        return;
    }
    if (command == "RV") {
        out.put("13.8V\r\n");
        return;
    }
    out.put("?\r\n");
}

void MinimalObdInterpreter::answerMode01(std::uint8_t pid, double seconds, InterpreterOutput& out) {
    // An idling, warm engine; the idle speed wanders a little.
    const double rpm = 850.0 + 18.0 * std::sin(2.0 * std::numbers::pi * 0.4 * seconds);
    // Clamping comes before the conversion, so a value beyond 255 stays at 255 instead of
    // wrapping.
    const auto u8 = [](double v) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0))); };
    std::uint8_t data[4] = {0, 0, 0, 0};
    std::size_t count = 1;
    switch (pid) {
    // Bit 7 of the first byte stands for PID 01: 0x98 is 1001 1000, hence 01, 04 and 05. The last
    // bit, PID 20, tells the host that the next mask exists. A new case below needs its bit here
    // or in the mask for 0x20.
    case 0x00:  // supported 01-20: 01 04 05 0B 0C 0D 0F 10 11 20
        data[0] = 0x98, data[1] = 0x3B, data[2] = 0x80, data[3] = 0x01, count = 4;
        break;
    case 0x20:  // supported 21-40: 2F 33
        data[0] = 0x00, data[1] = 0x02, data[2] = 0x20, data[3] = 0x00, count = 4;
        break;
    case 0x01:  // MIL off, no stored codes, spark ignition monitors
        data[0] = 0x00, data[1] = 0x07, data[2] = 0xE5, data[3] = 0x00, count = 4;
        break;
    case 0x04: data[0] = u8((19.0 + 1.5 * std::sin(seconds)) * 255.0 / 100.0); break;  // load %
    case 0x05: data[0] = 88 + 40; break;                                               // coolant 88 C
    case 0x0B: data[0] = 32; break;                                                    // MAP kPa
    case 0x0C: {                                                                       // rpm * 4
        // High byte first: 850 rpm gives 3400, which is 0D 48.
        const auto quarter = static_cast<std::uint16_t>(std::lround(rpm * 4.0));
        data[0] = static_cast<std::uint8_t>(quarter >> 8), data[1] = static_cast<std::uint8_t>(quarter), count = 2;
        break;
    }
    case 0x0D: data[0] = 0; break;        // vehicle speed km/h
    case 0x0F: data[0] = 25 + 40; break;  // intake air 25 C
    case 0x10: {                          // MAF g/s * 100
        // Follows the engine speed: 250, or 2.5 g/s, at 850 rpm.
        const auto maf = static_cast<std::uint16_t>(std::lround(rpm / 850.0 * 250.0));
        data[0] = static_cast<std::uint8_t>(maf >> 8), data[1] = static_cast<std::uint8_t>(maf), count = 2;
        break;
    }
    // 14 % becomes 35.7 and is sent as 36.
    case 0x11: data[0] = u8(14.0 * 255.0 / 100.0); break;  // throttle %
    case 0x2F: data[0] = u8(62.0 * 255.0 / 100.0); break;  // fuel level %
    case 0x33: data[0] = 101; break;                       // barometric kPa
    default:
        out.put("NO DATA\r\n");
        return;
    }
    putAnswer(out, 0x41, pid, data, count);
}

}  // namespace kvx::sim
