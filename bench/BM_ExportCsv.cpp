// CSV export throughput of a 20,000-block 8-channel recording, in bytes of CSV
// per second, on one core. The recording comes from the page cache; the CSV
// goes to a buffer that is emptied, not to a disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/support/DiscardingOutput.h"
#include "export/CsvExport.h"
#include "export/ExportSelection.h"
#include "export/RecordingSource.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "recording/SampleBlockImage.h"
#include "types/MathChannel.h"

namespace {

constexpr std::uint64_t kBlocks = 20'000;

// A recording whose eight channels swing over the whole range, so the numbers
// have their usual lengths.
std::string makeRecording() {
    char pattern[] = "/tmp/bm-export-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ::close(fd);
    kvx::PosixRecordingFile file;
    if (file.create(pattern) != 0) std::abort();
    kvx::RecordingHeader header;
    header.channelCount = 8;
    if (!kvx::WriteFileHeader(file, header).ok()) std::abort();
    std::vector<std::uint8_t> images(64 * kvx::kRecordingBlockBytes);
    kvx::SampleBlock block{};
    for (std::uint64_t b = 0; b < kBlocks; b += 64) {
        for (std::size_t k = 0; k < 64; ++k) {
            for (std::size_t s = 0; s < block.samples.size(); ++s)
                block.samples[s] = static_cast<std::uint16_t>(6400 - 3000 + (s * 7 + b * 13 + k) % 6000);
            kvx::encodeSampleBlock(block, std::span<std::uint8_t, kvx::kSampleBlockBytes>(
                                              images.data() + k * kvx::kRecordingBlockBytes, kvx::kSampleBlockBytes));
        }
        if (file.write(images).error != 0) std::abort();
    }
    return pattern;
}

void runExport(benchmark::State& state, const std::optional<kvx::MathChannel>& math) {
    const std::string path = makeRecording();
    kvx::cli::RecordingSource source(path);
    ::unlink(path.c_str());  // the open descriptor keeps it until the end
    kvx::cli::ExportSelection selection = kvx::cli::selectExport(source.info(), {}, {}, {});
    selection.math = math;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        kvx::bench::DiscardingOutput out;
        kvx::cli::writeCsv(source, selection, out, nullptr);
        bytes += out.bytesWritten();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["csv_MB"] = static_cast<double>(bytes) / 1e6 / static_cast<double>(state.iterations());
}

void BM_ExportCsv(benchmark::State& state) { runExport(state, std::nullopt); }

// The same with the math channel's column: channel 1 times channel 2, every
// digit of each row's value.
void BM_ExportCsvMath(benchmark::State& state) {
    kvx::MathChannel product;
    product.enabled = true;
    product.operation = kvx::MathOperation::Product;
    product.setName("P");
    runExport(state, product);
}

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportCsvMath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
