#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/ElmLine.h"
#include "obd/MultiLineAssembly.h"
#include "obd/ObdDiagnosisReader.h"

namespace kvx {

class ObdEchoMarker;
class ObdInterfaceModel;
class Prompts;
class CodeAnswerSink;

// Classifies every complete line of interpreter output (CP1250 bytes, with its
// line end) on the user-interface thread: echoes of the program's requests,
// multi-line answers (joined first), the Mode 01 answers that tell the
// supported PIDs and the MIL, trouble-code answers (handed on), and the
// interpreter's messages, which become the control panel's status. Unknown
// lines only set "Ismeretlen válasz.". No allocation per line.
//
// Answers are read whatever the interpreter's settings (ElmLine): headers,
// spaces and case are taken off first, and each message is classified in the
// interpreter's plain form ("41 0C 0D 48 \r\n"). Answers of several control
// units are kept apart by their header: the supported-PID masks and the MIL
// are the union over the units that answered.
class ObdResponseParser {
public:
    // `echo` may be null (no command buffer to mark). All must outlive the parser.
    ObdResponseParser(ObdInterfaceModel& model, CodeAnswerSink& codes, Prompts& prompts,
                      ObdEchoMarker* echo = nullptr);

    // The line is offered to the echo marker first, when there is one.
    void parseLine(std::string_view line);
    // `echo`: the line repeats the request on the wire, as whoever read it
    // found while that request was the one at the buffer's read index.
    void parseLine(std::string_view line, bool echo);

    const MultiLineAssembly& assembly() const { return mAssembly; }
    // What the answers of Modes 01 (PIDs 01, 41), 02 and 09 told of the vehicle.
    ObdDiagnosisReader& diagnosis() { return mDiagnosis; }
    const ObdDiagnosisReader& diagnosis() const { return mDiagnosis; }

private:
    // What one control unit said last about its supported PIDs and its MIL.
    struct UnitState {
        std::uint32_t ecu = 0;
        std::uint32_t pids01To20 = 0;
        std::uint32_t pids21To40 = 0;
        bool mil = false;
        bool used = false;
        bool answered = false;  // its masks of PID 00 arrived since the request was last asked
    };
    static constexpr std::size_t kUnits = 8;

    // The message's bytes in the interpreter's plain form, with a CR LF.
    std::string_view plainText(std::span<const std::uint8_t> bytes, bool lineEnd);
    void echoLine(std::string_view line);
    void frame();
    // Steps after the multi-line assembly, on the line or on the joined text.
    void classify(std::string_view text, std::uint32_t ecu);
    void modeOneAnswer(std::string_view text, std::uint32_t ecu);
    // A "4n" answer of Mode 02..0A: codes of Modes 03, 07, 0A, the clear, the
    // freeze frame and the vehicle information.
    void serviceAnswer(char service, std::string_view text, std::uint32_t ecu);
    UnitState& unit(std::uint32_t ecu);
    void forgetUnits();

    ObdInterfaceModel& mModel;
    CodeAnswerSink& mCodes;
    Prompts& mPrompts;
    ObdEchoMarker* mEcho;
    MultiLineAssembly mAssembly;
    ObdDiagnosisReader mDiagnosis;
    std::uint32_t mAssemblyEcu = 0;
    ElmLine mRead;
    std::array<char, 3 * ElmLine::kMaxBytes + 3> mPlain{};
    std::array<UnitState, kUnits> mUnits{};
    bool mAfterAtOne = false;  // the last echo was "at@1", whose answer reads like a clone's banner
    // Which of PID 00, 20 and 01 the current answer (up to its empty line) has given.
    static constexpr std::uint8_t kAnswerPids01To20 = 1;
    static constexpr std::uint8_t kAnswerPids21To40 = 2;
    static constexpr std::uint8_t kAnswerMil = 4;
    std::uint8_t mAnswerPids = 0;
};

}  // namespace kvx
