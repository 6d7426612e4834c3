#include "obd/ObdResponseParser.h"

#include "obd/InterpreterMessages.h"
#include "obd/ObdBus.h"
#include "obd/ObdEchoMarker.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdStatusTexts.h"
#include "obd/ObdText.h"
#include "obd/CodeAnswerSink.h"
#include "platform/Cp1250.h"
#include "platform/Prompts.h"

namespace kvx {
namespace {

using obdtext::isHexDigit;
using obdtext::startsWithIgnoreCase;

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// A clone's name for itself: its banner after a reset, and every chip's answer to "at@1".
constexpr std::string_view kCloneBanner = "OBDII to RS232 Interpreter";

// The two characters at `position` equal `pid` (digits, so case does not matter).
bool pidIs(std::string_view text, std::size_t position, std::string_view pid) {
    return position < text.size() && startsWithIgnoreCase(text.substr(position), pid);
}

// A CAN answer carries its code count after the service byte, so its bytes
// number 2 + 2 x count; a line of three codes has seven.
bool countFramed(std::string_view plain) {
    std::size_t digits = 0;
    for (const char c : plain) digits += isHexDigit(c) ? 1u : 0u;
    const std::size_t bytes = digits / 2;
    return bytes >= 2 && bytes == 2u + 2u * obdtext::readHexByte(plain, 3);
}

// One character that is no hex digit, alone before the line end: a byte of
// noise that came before the prompt (a NUL, a stray character), no answer.
bool isNoise(std::string_view text) {
    std::size_t length = text.size();
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    return length == 1 && !isHexDigit(text[0]);
}

}  // namespace

ObdResponseParser::ObdResponseParser(ObdInterfaceModel& model, CodeAnswerSink& codes, Prompts& prompts,
                                     ObdEchoMarker* echo)
    : mModel(model), mCodes(codes), mPrompts(prompts), mEcho(echo) {}

std::string_view ObdResponseParser::plainText(std::span<const std::uint8_t> bytes, bool lineEnd) {
    std::size_t n = 0;
    for (const std::uint8_t b : bytes) {
        mPlain[n++] = kHexDigits[b >> 4];
        mPlain[n++] = kHexDigits[b & 0xF];
        mPlain[n++] = ' ';
    }
    if (lineEnd) {
        mPlain[n++] = '\r';
        mPlain[n++] = '\n';
    }
    mPlain[n] = '\0';
    return {mPlain.data(), n};
}

void ObdResponseParser::parseLine(std::string_view line) { parseLine(line, mEcho != nullptr && mEcho->markEcho(line)); }

void ObdResponseParser::parseLine(std::string_view line, bool echo) {
    if (startsWithIgnoreCase(line, "\r\n") || startsWithIgnoreCase(line, "\n")) {
        // The empty line that closes an answer before its prompt.
        mAnswerPids = 0;
        mDiagnosis.answerEnded();
        return;
    }
    if (echo) {
        echoLine(line);
        return;
    }
    readElmLine(line, mRead);
    switch (mRead.kind) {
    case ElmLine::Kind::Text: classify(line, 0); return;
    case ElmLine::Kind::Message: classify(plainText(mRead.payload(), true), mRead.ecu); return;
    case ElmLine::Kind::Count:
        mAssembly.startHeader(mRead.count);
        mAssemblyEcu = 0;
        return;
    case ElmLine::Kind::Segment:
        // Against a complete buffer a segment hands the same text again.
        if (mAssembly.appendSegment(plainText(mRead.payload(), false))) classify(mAssembly.text(), mAssemblyEcu);
        return;
    case ElmLine::Kind::FirstFrame:
        mAssembly.startHeader(mRead.count);
        mAssemblyEcu = mRead.ecu;
        frame();
        return;
    case ElmLine::Kind::NextFrame:
        // Frames of another unit, or past the end, belong to no answer being joined.
        if (mRead.ecu == mAssemblyEcu && !mAssembly.complete()) frame();
        return;
    }
}

void ObdResponseParser::frame() {
    if (mAssembly.appendSegment(plainText(mRead.payload(), false))) classify(mAssembly.text(), mAssemblyEcu);
}

void ObdResponseParser::echoLine(std::string_view line) {
    mAssembly.clearHeaderSeen();
    mAnswerPids = 0;
    mDiagnosis.answerEnded();
    if (startsWithIgnoreCase(line, "at")) {
        classify(line, 0);
        return;
    }
    // A new request for the supported PIDs or the MIL: every unit answers afresh.
    readElmLine(line, mRead);
    if (mRead.kind != ElmLine::Kind::Message || mRead.size != 2 || mRead.bytes[0] != 0x01) return;
    for (UnitState& u : mUnits) {
        if (mRead.bytes[1] == 0x00) u.answered = false;
        if (mRead.bytes[1] == 0x01) u.mil = false;
    }
}

ObdResponseParser::UnitState& ObdResponseParser::unit(std::uint32_t ecu) {
    for (UnitState& u : mUnits)
        if (u.used && u.ecu == ecu) return u;
    for (UnitState& u : mUnits) {
        if (u.used) continue;
        u = UnitState{.ecu = ecu, .used = true};
        return u;
    }
    // More units than the table holds: the last one stands for the rest.
    return mUnits.back();
}

void ObdResponseParser::forgetUnits() {
    mUnits = {};
    mDiagnosis.forget();
}

void ObdResponseParser::classify(std::string_view text, std::uint32_t ecu) {
    if (startsWithIgnoreCase(text, "01")) {
        mAssembly.clearHeaderSeen();
        return;
    }
    if (startsWithIgnoreCase(text, "41")) {
        modeOneAnswer(text, ecu);
        return;
    }
    // A request of Mode 02..0A, or its answer (the plain form's digits are upper case).
    const char service = text.size() >= 2 ? text[1] : '\0';
    if ((service >= '2' && service <= '9') || service == 'A') {
        if (text[0] == '0') {
            mAssembly.clearHeaderSeen();
            return;
        }
        if (text[0] == '4') {
            serviceAnswer(service, text, ecu);
            return;
        }
    }
    if (startsWithIgnoreCase(text, "at")) {
        // The echo of a protocol choice; a reset goes back to the automatic search.
        if (const std::optional<ObdBus> bus = obdbus::ofProtocolSelection(text)) mModel.setBus(*bus);
        if (startsWithIgnoreCase(text, "atz") || startsWithIgnoreCase(text, "atws") ||
            startsWithIgnoreCase(text, "atd\r") || startsWithIgnoreCase(text, "atd\n")) {
            mModel.setBus(ObdBus::Unknown);
            forgetUnits();
        }
        mAfterAtOne = startsWithIgnoreCase(text, "at@1");
        mAssembly.clearHeaderSeen();
        return;
    }
    if (startsWithIgnoreCase(text, "OK")) return;
    if (startsWithIgnoreCase(text, "?")) {
        mModel.setStatus(obdstatus::kUnknownCommand.view());
        return;
    }
    if (startsWithIgnoreCase(text, kCloneBanner) && mAfterAtOne) {
        mAfterAtOne = false;
        return;
    }
    if (const InterpreterMessage* message = findInterpreterMessage(text)) {
        switch (message->action) {
        case InterpreterMessage::Action::Status:
            if (const std::optional<ObdBus> bus = obdbus::ofProtocolName(text)) mModel.setBus(*bus);
            mModel.setStatus(message->text.view());
            break;
        case InterpreterMessage::Action::InterfaceReady:
            mModel.setBus(ObdBus::Unknown);
            forgetUnits();
            mModel.setConnected(false);
            mModel.setStatus(message->text.view());
            break;
        case InterpreterMessage::Action::MessageBox:
            // Rare and modal: the one place where a line leads to an allocation.
            mPrompts.message(cp1250ToUtf8(message->text.view()), MessageIcon::None, MessageButtons::Ok);
            break;
        }
        if (message->outcome != InterpreterMessage::Outcome::None)
            mCodes.messageAnswer(message->outcome == InterpreterMessage::Outcome::Failed);
        return;
    }
    // The answer to "atdpn" tells the bus and changes nothing the user sees.
    if (const std::optional<ObdBus> bus = obdbus::ofProtocolNumberAnswer(text)) {
        mModel.setBus(*bus);
        return;
    }
    if (isNoise(text)) return;
    mModel.setStatus(obdstatus::kUnknownAnswer.view());
}

void ObdResponseParser::serviceAnswer(char service, std::string_view text, std::uint32_t ecu) {
    // A CAN answer carries its count (of codes, of data items) like a joined multi-line answer does.
    const bool canFraming = mAssembly.headerSeen() || mModel.bus() == ObdBus::Can;
    switch (service) {
    case '3':
    case '7':
    case 'A': mCodes.codeAnswer(text, canFraming || countFramed(text), ecu); break;
    case '4': mDiagnosis.codesCleared(); break;
    case '2': mDiagnosis.freezeFrameAnswer(text, ecu); break;
    case '9': mDiagnosis.vehicleInfoAnswer(text, ecu, canFraming); break;
    default: break;
    }
    mAssembly.clearHeaderSeen();
}

void ObdResponseParser::modeOneAnswer(std::string_view text, std::uint32_t ecu) {
    // "41 PP AA BB CC DD": the PID at 3, the data bytes at 6, 9, 12 and 15.
    const auto byteAt = [text](std::size_t position) { return obdtext::readHexByte(text, position); };
    const auto mask = [&] { return obdtext::bytesToMask(byteAt(6), byteAt(9), byteAt(12), byteAt(15)); };
    // Without headers the units cannot be told apart: a second line of the
    // same answer adds to the first.
    const auto sameAnswer = [&](std::uint8_t kind) {
        const bool same = ecu == 0 && (mAnswerPids & kind) != 0;
        mAnswerPids = static_cast<std::uint8_t>(mAnswerPids | kind);
        return same;
    };
    if (pidIs(text, 3, "00")) {
        const bool same = sameAnswer(kAnswerPids01To20);
        UnitState& answering = unit(ecu);
        // A new connection, or a unit answering again, starts a new round of
        // answers (the echo that would mark the request may be off).
        if (!same && (!mModel.connected() || answering.answered))
            for (UnitState& u : mUnits) u.answered = false;
        std::uint32_t before = 0;
        for (const UnitState& u : mUnits)
            if (u.answered) before |= u.pids01To20;
        answering.pids01To20 = (same ? answering.pids01To20 : 0u) | mask();
        answering.answered = true;
        const std::uint32_t all = before | answering.pids01To20;
        // PIDs 21-40 are asked once, by the first unit that has them.
        mModel.supportedPids01To20((before & 1u) != 0 ? all & ~1u : all);
        mModel.setStatus(obdstatus::kConnected.view());
    } else if (pidIs(text, 3, "20")) {
        UnitState& answering = unit(ecu);
        answering.pids21To40 = (sameAnswer(kAnswerPids21To40) ? answering.pids21To40 : 0u) | mask();
        std::uint32_t all = 0;
        for (const UnitState& u : mUnits) all |= u.pids21To40;
        mModel.supportedPids21To40(all);
    } else if (pidIs(text, 3, "41")) {
        mDiagnosis.statusAnswer(text, ecu);
    } else if (pidIs(text, 3, "01")) {
        mDiagnosis.statusAnswer(text, ecu);
        UnitState& answering = unit(ecu);
        answering.mil = (sameAnswer(kAnswerMil) && answering.mil) || (byteAt(6) & 0x80u) != 0;
        bool on = false;
        for (const UnitState& u : mUnits) on = on || (u.used && u.mil);
        mModel.setMil(on);
    }
}

}  // namespace kvx
