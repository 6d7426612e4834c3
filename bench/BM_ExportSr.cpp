// The sigrok session export of a 20,000-block 8-channel recording, per deflate
// level of the sample entries. The recording comes from the page cache; the
// session goes to a file in /tmp. BM_ExportSrFastVersusDefault alternates the
// chosen level and libzip's default within each iteration, so drift of the
// machine hits both alike; `speedup` is the default's time over the chosen one's.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <string>

#include "bench/support/BenchRecording.h"
#include "export/ExportSelection.h"
#include "export/RecordingSource.h"
#include "export/SigrokExport.h"

namespace {

constexpr std::uint64_t kBlocks = 20'000;

struct SrFixture {
    kvx::bench::BenchFolder folder;
    std::string input = folder.path("long.VNdat");
    std::string output = folder.path("out.sr");
    SrFixture() { kvx::bench::writeBenchRecording(input, kBlocks, kBlocks); }

    // Seconds for one export at `level`; the session's size in `bytes`.
    double exportAt(std::uint32_t level, double& bytes) {
        kvx::cli::RecordingSource source(input);
        const kvx::cli::ExportSelection selection = kvx::cli::selectExport(source.info(), {}, {}, {});
        const auto start = std::chrono::steady_clock::now();
        kvx::cli::writeSigrokSession(source, selection, output, nullptr, level);
        const auto end = std::chrono::steady_clock::now();
        struct stat status {};
        ::stat(output.c_str(), &status);
        bytes = static_cast<double>(status.st_size);
        return std::chrono::duration<double>(end - start).count();
    }
};

SrFixture& fixture() {
    static SrFixture f;
    return f;
}

// Level 0 is libzip's default.
void BM_ExportSr(benchmark::State& state) {
    const auto level = static_cast<std::uint32_t>(state.range(0));
    double bytes = 0;
    for (auto _ : state) state.SetIterationTime(fixture().exportAt(level, bytes));
    state.counters["session_MB"] = bytes / 1e6;
}
BENCHMARK(BM_ExportSr)->ArgName("level")->Arg(1)->Arg(2)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(2);

void BM_ExportSrFastVersusDefault(benchmark::State& state) {
    double fast = 0, slow = 0, fastBytes = 0, slowBytes = 0;
    for (auto _ : state) {
        const double a = fixture().exportAt(kvx::cli::kSigrokDeflateLevel, fastBytes);
        const double b = fixture().exportAt(0, slowBytes);
        fast += a;
        slow += b;
        state.SetIterationTime(a + b);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fast_s"] = fast / n;
    state.counters["default_s"] = slow / n;
    state.counters["speedup"] = slow / fast;
    state.counters["fast_MB"] = fastBytes / 1e6;
    state.counters["default_MB"] = slowBytes / 1e6;
}
BENCHMARK(BM_ExportSrFastVersusDefault)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
