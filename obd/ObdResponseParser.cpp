#include "obd/ObdResponseParser.h"

#include <array>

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

// The two characters at `position` equal `pid` (digits, so case does not matter).
bool pidIs(std::string_view text, std::size_t position, std::string_view pid) {
    return position < text.size() && startsWithIgnoreCase(text.substr(position), pid);
}

}  // namespace

ObdResponseParser::ObdResponseParser(ObdInterfaceModel& model, CodeAnswerSink& codes, Prompts& prompts,
                                     ObdEchoMarker* echo)
    : mModel(model), mCodes(codes), mPrompts(prompts), mEcho(echo) {}

void ObdResponseParser::parseLine(std::string_view line) {
    if (mEcho) mEcho->markEcho(line);

    if (startsWithIgnoreCase(line, "\r\n")) return;

    // A multi-line header is the byte count alone: three hex digits, a space
    // and the line end. The echo of a four-digit request looks the same.
    if (line.size() == 6 && isHexDigit(line[0]) && isHexDigit(line[1]) && isHexDigit(line[2])) {
        mAssembly.startHeader(obdtext::readCount(line));
        return;
    }

    for (const char digit : kHexDigits) {
        const std::array<char, 3> prefix = {digit, ':', ' '};
        const std::string_view prefixView(prefix.data(), prefix.size());
        if (!startsWithIgnoreCase(line, prefixView)) continue;
        if (!mAssembly.appendSegment(line.substr(prefix.size()))) return;  // wait for the next segment
        classify(mAssembly.text());
        return;
    }
    classify(line);
}

void ObdResponseParser::classify(std::string_view text) {
    if (startsWithIgnoreCase(text, "01")) {
        mAssembly.clearHeaderSeen();
        return;
    }
    if (startsWithIgnoreCase(text, "41")) {
        modeOneAnswer(text);
        return;
    }
    for (char n = '2'; n <= '9'; ++n) {
        if (text.size() < 2 || text[1] != n) continue;
        if (text[0] == '0') {
            mAssembly.clearHeaderSeen();
            return;
        }
        if (text[0] == '4') {
            if (n == '3' || n == '7') {
                // A CAN frame carries its count like a joined multi-line answer does.
                mCodes.codeAnswer(text, mAssembly.headerSeen() || mModel.bus() == ObdBus::Can);
                mAssembly.clearHeaderSeen();
            }
            return;
        }
    }
    if (startsWithIgnoreCase(text, "at")) {
        // The echo of a protocol choice; a reset goes back to the automatic search.
        if (const std::optional<ObdBus> bus = obdbus::ofProtocolSelection(text)) mModel.setBus(*bus);
        if (startsWithIgnoreCase(text, "atz") || startsWithIgnoreCase(text, "atws") ||
            startsWithIgnoreCase(text, "atd\r") || startsWithIgnoreCase(text, "atd\n"))
            mModel.setBus(ObdBus::Unknown);
        mAssembly.clearHeaderSeen();
        return;
    }
    if (startsWithIgnoreCase(text, "OK")) return;
    if (startsWithIgnoreCase(text, "?")) {
        mModel.setStatus(obdstatus::kUnknownCommand.view());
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
            mModel.setConnected(false);
            mModel.setStatus(message->text.view());
            break;
        case InterpreterMessage::Action::MessageBox:
            // Rare and modal: the one place where a line leads to an allocation.
            mPrompts.message(cp1250ToUtf8(message->text.view()), MessageIcon::None, MessageButtons::Ok);
            break;
        }
        return;
    }
    // The answer to "atdpn" tells the bus and changes nothing the user sees.
    if (const std::optional<ObdBus> bus = obdbus::ofProtocolNumberAnswer(text)) {
        mModel.setBus(*bus);
        return;
    }
    mModel.setStatus(obdstatus::kUnknownAnswer.view());
}

void ObdResponseParser::modeOneAnswer(std::string_view text) {
    // "41 PP AA BB CC DD": the PID at 3, the data bytes at 6, 9, 12 and 15.
    const auto byteAt = [text](std::size_t position) { return obdtext::readHexByte(text, position); };
    if (pidIs(text, 3, "00")) {
        mModel.supportedPids01To20(obdtext::bytesToMask(byteAt(6), byteAt(9), byteAt(12), byteAt(15)));
        mModel.setStatus(obdstatus::kConnected.view());
    } else if (pidIs(text, 3, "20")) {
        mModel.supportedPids21To40(obdtext::bytesToMask(byteAt(6), byteAt(9), byteAt(12), byteAt(15)));
    } else if (pidIs(text, 3, "01")) {
        mModel.setMil((byteAt(6) & 0x80u) != 0);
    }
}

}  // namespace kvx
