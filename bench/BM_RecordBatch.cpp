// The recording thread's write of pending blocks straight from the sample ring
// to the recording file in /tmp, in batches of the given size that wrap at the
// ring's end. `x_logger` is the rate over the logger's 139.5 blocks per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "recording/BlockWriter.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingHeader.h"

namespace {

constexpr std::uint32_t kRingSlots = 16384;
constexpr std::uint32_t kRingMask = kRingSlots - 1;
constexpr double kLoggerBlocksPerSecond = 500000.0 / 3584.0;  // 139.5
// The file is cut back to its header after this many blocks, so /tmp does not fill.
constexpr std::uint64_t kBlocksPerFile = 8192;

void BM_RecordBatch(benchmark::State& state) {
    const auto batch = static_cast<std::uint32_t>(state.range(0));
    auto ring = std::make_unique<kvx::SampleBlock[]>(kRingSlots);
    for (std::uint32_t s = 0; s < kRingSlots; ++s)
        for (std::size_t k = 0; k < ring[s].samples.size(); ++k)
            ring[s].samples[k] = static_cast<std::uint16_t>(6400 + ((s * 17 + k) % 700));
    std::string dir = "/tmp/kvx-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    kvx::PosixRecordingFile file;
    if (file.create(dir + "/rec.VNdat") != 0) std::abort();
    if (!kvx::WriteFileHeader(file, kvx::RecordingHeader{}).ok()) std::abort();
    kvx::BlockWriter writer;

    std::uint32_t record = kRingSlots - batch / 2;  // the first batch wraps
    std::uint64_t inFile = 0;
    for (auto _ : state) {
        const std::uint32_t write = (record + batch) & kRingMask;
        const kvx::BlockWriteResult r = writer.writeRange(file, {ring.get(), kRingSlots}, record, write);
        if (!r.ok()) state.SkipWithError("write failed");
        record = write;
        inFile += batch;
        if (inFile >= kBlocksPerFile) {
            (void)file.truncate(kvx::kRecordingHeaderBytes);
            inFile = 0;
        }
    }
    file.close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    const auto blocks = static_cast<std::int64_t>(state.iterations()) * batch;
    state.SetItemsProcessed(blocks);
    state.SetBytesProcessed(blocks * static_cast<std::int64_t>(kvx::kSampleBlockBytes));
    state.counters["x_logger"] =
        benchmark::Counter(static_cast<double>(blocks) / kLoggerBlocksPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordBatch)->Arg(1)->Arg(4)->Arg(64)->UseRealTime();

}  // namespace
