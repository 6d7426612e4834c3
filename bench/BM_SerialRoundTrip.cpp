// Request to decoded answer through a standalone adapter on a real
// pseudo-terminal: the serial transport writes "010C", reads the stand-in's
// answer (echo off, headers on, CR line ends, as the program sets the chip up),
// the link's line assembler cuts it, the answer reader takes the header off
// and the catalogue's rule decodes the engine speed. Round trips per second;
// a real bus allows some 20 to 50. The load1 counter is the load average.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "device/ElmLine.h"
#include "obd/ObdLineAssembler.h"
#include "obd/ObdSerialTransport.h"
#include "obd/ObdValueDecoder.h"
#include "support/PtyElmAdapter.h"

namespace {

// Decodes each Mode 01 PID 0C answer line; counts prompts.
class DecodingSink final : public kvx::ObdLineSink {
public:
    void rawText(const char*, std::size_t) override {}
    void prompt() override { ++prompts; }
    void line(const char* text, std::size_t length) override {
        kvx::readElmLine({text, length}, mLine);
        if (mLine.kind != kvx::ElmLine::Kind::Message || mLine.size < 4 || mLine.bytes[0] != 0x41 || mLine.bytes[1] != 0x0C)
            return;
        const std::array<std::uint8_t, 4> data{mLine.bytes[2], mLine.bytes[3], 0, 0};
        rpm = kvx::obdvalue::decode(0x0C, 0, data).value;
        ++answers;
    }
    std::size_t prompts = 0;
    std::size_t answers = 0;
    double rpm = 0;

private:
    kvx::ElmLine mLine;
};

// The machine's one-minute load average, beside the figure.
double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void BM_SerialRoundTrip(benchmark::State& state) {
    kvx::test::PtyElmAdapter adapter({.baud = 115200});
    kvx::ObdSerialTransport transport;
    if (transport.connect({.port = adapter.path()}) != kvx::ObdSerialTransport::ConnectResult::Connected) {
        state.SkipWithError(transport.message().c_str());
        return;
    }
    DecodingSink sink;
    kvx::ObdLineAssembler lines(sink);
    std::array<char, 256> text{};
    for (auto _ : state) {
        const std::size_t promptsBefore = sink.prompts;
        if (!transport.write("010C\r\n", 1000)) {
            state.SkipWithError("write failed");
            return;
        }
        while (sink.prompts == promptsBefore) {
            const std::size_t n = transport.read(text.data(), text.size(), 1000);
            if (n == 0) {
                state.SkipWithError("no answer within 1 s");
                return;
            }
            lines.feedText(text.data(), n);
        }
        benchmark::DoNotOptimize(sink.rpm);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["load1"] = loadAverage();
    if (sink.answers != static_cast<std::size_t>(state.iterations())) state.SkipWithError("an answer was not decoded");
}
BENCHMARK(BM_SerialRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
