// The response parser over arbitrary lines. Input: lines separated by "\n"
// (each handed over with its "\n", as the link delivers them), in one run, so
// headers, segments and joined answers meet in every order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "obd/MultiLineAssembly.h"
#include "obd/ObdEchoMarker.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdResponseParser.h"
#include "obd/CodeAnswerSink.h"
#include "support/ScriptedPrompts.h"

namespace {

struct CheckingCodes final : kvx::CodeAnswerSink {
    void codeAnswer(std::string_view text, bool) override {
        if (text.size() < 2 || (text[0] != '4') || (text[1] != '3' && text[1] != '7')) std::abort();
    }
};

struct CheckingEcho final : kvx::ObdEchoMarker {
    bool markEcho(std::string_view line) override { return kvx::isObdEchoOf(line, "0101\r\n"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvx::ObdInterfaceModel model;
    CheckingCodes codes;
    CheckingEcho echo;
    kvx::ScriptedPrompts prompts;
    kvx::ObdResponseParser parser(model, codes, prompts, &echo);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        end = end == std::string_view::npos ? input.size() : end + 1;
        parser.parseLine(input.substr(start, end - start));
        if (parser.assembly().text().size() > kvx::MultiLineAssembly::kBufferChars) std::abort();
        if (model.statusText().size() > kvx::ObdInterfaceModel::kStatusBytes) std::abort();
        start = end;
    }
    return 0;
}
