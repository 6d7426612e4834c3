// The link's line cutting and the response parser over arbitrary interpreter
// output: the input is cut into lines at CR, LF and the prompt, as the link
// cuts what it reads, in one run, so headers, segments and joined answers meet
// in every order, and the vehicle diagnosis they fill (Modes 01, 02, 09).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "obd/MultiLineAssembly.h"
#include "obd/ObdEchoMarker.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdLineAssembler.h"
#include "obd/ObdResponseParser.h"
#include "obd/VehicleDiagnosis.h"
#include "obd/CodeAnswerSink.h"
#include "support/ScriptedPrompts.h"

namespace {

struct CheckingCodes final : kvx::CodeAnswerSink {
    void codeAnswer(std::string_view text, bool, std::uint32_t) override {
        if (text.size() < 2 || (text[0] != '4') || (text[1] != '3' && text[1] != '7' && text[1] != 'A')) std::abort();
    }
};

struct CheckingEcho final : kvx::ObdEchoMarker {
    bool markEcho(std::string_view line) override { return kvx::isObdEchoOf(line, "0101\r\n"); }
};

// Each line goes to the parser, which is checked after it.
struct ParsingSink final : kvx::ObdLineSink {
    kvx::ObdInterfaceModel& model;
    kvx::ObdResponseParser& parser;
    ParsingSink(kvx::ObdInterfaceModel& m, kvx::ObdResponseParser& p) : model(m), parser(p) {}
    void rawText(const char*, std::size_t) override {}
    void prompt() override {}
    void line(const char* text, std::size_t length) override {
        parser.parseLine(std::string_view(text, length));
        if (parser.assembly().text().size() > kvx::MultiLineAssembly::kBufferChars) std::abort();
        if (model.statusText().size() > kvx::ObdInterfaceModel::kStatusBytes) std::abort();
        // The diagnosis the answers fill stays within its bounds and makes sense.
        const kvx::VehicleDiagnosis& d = parser.diagnosis().diagnosis();
        if (d.vin.size() > kvx::VehicleDiagnosis::kVinChars || d.ecuName.size() > kvx::VehicleDiagnosis::kEcuNameChars)
            std::abort();
        // Nine monitors of a compression engine, eleven of a spark engine, none before PID 01.
        const std::size_t rows = d.statusKnown ? (d.compressionIgnition ? 9u : 11u) : 0u;
        if (d.readiness.size() != rows) std::abort();
        if (!d.freezeFrame.code && !d.freezeFrame.values.empty()) std::abort();
        for (const kvx::FreezeFrameValue& v : d.freezeFrame.values)
            if (v.pid == 0 || v.text.size() > kvx::FreezeFrameValue::kTextChars) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvx::ObdInterfaceModel model;
    CheckingCodes codes;
    CheckingEcho echo;
    kvx::ScriptedPrompts prompts;
    kvx::ObdResponseParser parser(model, codes, prompts, &echo);
    ParsingSink sink(model, parser);
    kvx::ObdLineAssembler lines(sink);
    lines.feedText(reinterpret_cast<const char*>(data), size);
    return 0;
}
