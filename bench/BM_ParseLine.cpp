// Response parsing speed of one core: lines per second for the mix of answer
// lines a control-panel session produces (echoes, Mode 01 answers, trouble
// codes with a multi-line answer, status messages, empty lines).

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "obd/ObdInterfaceModel.h"
#include "obd/ObdResponseParser.h"
#include "obd/CodeAnswerSink.h"
#include "support/ScriptedPrompts.h"

namespace {

struct CountingCodes final : kvx::CodeAnswerSink {
    std::size_t answers = 0;
    void codeAnswer(std::string_view, bool, std::uint32_t) override { ++answers; }
};

constexpr std::array<std::string_view, 24> kMix = {
    "atpc\r\n",
    "OK\r\n",
    "0100\r\n",
    "SEARCHING...\r\n",
    "41 00 BE 3E B8 11\r\n",
    "\r\n",
    "0120\r\n",
    "41 20 90 00 10 20\r\n",
    "0101\r\n",
    "41 01 83 07 65 04\r\n",
    "\r\n",
    "03\r\n",
    "43 01 33 02 44 00 00 \r\n",
    "008 \r\n",
    "0: 43 03 01 33 02 44 \r\n",
    "1: 01 35 00 00 \r\n",
    "07\r\n",
    "47 00 00 00 00 00 00 \r\n",
    "01 0C\r\n",
    "41 0C 1A F8\r\n",
    "NO DATA\r\n",
    "AUTO, ISO 15765-4 (CAN 11/500)\r\n",
    "STOPPED\r\n",
    "\r\n",
};

// The same session from an interpreter with headers on (CAN 11-bit, two
// control units), spaces off in part, and CR line ends.
constexpr std::array<std::string_view, 24> kHeaderMix = {
    "atpc\r\n",
    "OK\r\n",
    "0100\r\n",
    "SEARCHING...\r\n",
    "7E8 06 41 00 BE 3E B8 11 \r\n",
    "7E9 06 41 00 80 00 00 00 \r\n",
    "0120\r\n",
    "7E806412090001020\r\n",
    "0101\r\n",
    "7E8 06 41 01 83 07 65 04 \r\n",
    "\r\n",
    "03\r\n",
    "7E8 10 0A 43 04 01 33 02 44 \r\n",
    "7E8 21 01 35 03 00 00 00 00 \r\n",
    "7E9 02 43 00 \r\n",
    "18 DA F1 10 04 43 01 01 33 \r\n",
    "07\r\n",
    "48 6B 10 47 00 00 00 00 00 00 0A \r\n",
    "01 0C\r\n",
    "7E804410C1AF8\r\n",
    "NO DATA\r\n",
    "AUTO, ISO 15765-4 (CAN 11/500)\r\n",
    "STOPPED\r\n",
    "\r\n",
};

template <std::size_t N>
void parseMix(benchmark::State& state, const std::array<std::string_view, N>& mix) {
    kvx::ObdInterfaceModel model;
    CountingCodes codes;
    kvx::ScriptedPrompts prompts;
    kvx::ObdResponseParser parser(model, codes, prompts);
    std::size_t next = 0;
    for (auto _ : state) {
        parser.parseLine(mix[next]);
        next = next + 1 == mix.size() ? 0 : next + 1;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(codes.answers);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel("lines");
}

void BM_ParseLine(benchmark::State& state) { parseMix(state, kMix); }
BENCHMARK(BM_ParseLine);

void BM_ParseLineWithHeaders(benchmark::State& state) { parseMix(state, kHeaderMix); }
BENCHMARK(BM_ParseLineWithHeaders);

}  // namespace
