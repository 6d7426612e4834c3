#pragma once

#include <string_view>

#include "obd/MultiLineAssembly.h"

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
class ObdResponseParser {
public:
    // `echo` may be null (no command buffer to mark). All must outlive the parser.
    ObdResponseParser(ObdInterfaceModel& model, CodeAnswerSink& codes, Prompts& prompts,
                      ObdEchoMarker* echo = nullptr);

    void parseLine(std::string_view line);

    const MultiLineAssembly& assembly() const { return mAssembly; }

private:
    // Steps after the multi-line assembly, on the line or on the joined text.
    void classify(std::string_view text);
    void modeOneAnswer(std::string_view text);

    ObdInterfaceModel& mModel;
    CodeAnswerSink& mCodes;
    Prompts& mPrompts;
    ObdEchoMarker* mEcho;
    MultiLineAssembly mAssembly;
};

}  // namespace kvx
