// How the costs of a recording grow with its length: files of 1,000, 20,000,
// 100,000 and 500,000 blocks (7 MB .. 3.6 GB, the bench car's signals), made
// once each into the build folder and removed before the next size is made.
// For each size, as the program and the tool do them:
//   Open       the program's open: header, the store cleared, the first
//              window (at most 16,383 blocks) decoded into the ring, its index
//   Info       `kvx4100-cli info`: the header and the size, the text report
//   Jump       the time track moved to 90 % of the file: one windowed reload
//              into the ring with its index, as the fill thread does it
//   Export10s  the CSV of 10 s from 90 % of the file (of the file's last 10 s
//              when less than that follows; the 1,000-block file is 7.2 s
//              long, so there it is the whole file)
//   FullCsv    the CSV of the whole file; `GBps` is output bytes per second,
//              `rss_growth_MB` what the export added to the resident memory
// The outputs go to a buffer that is emptied, not to a disk; the recording
// comes from the page cache (it was just written).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "acquisition/SampleStore.h"
#include "bench/support/BenchRecording.h"
#include "bench/support/DiscardingOutput.h"
#include "export/CsvExport.h"
#include "export/ExportSelection.h"
#include "export/RecordingSource.h"
#include "platform/MemoryStatus.h"
#include "platform/WorkerEvents.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingFormat.h"
#include "support/ScriptedPrompts.h"
#include "tools/InfoCommand.h"

namespace {

std::string buildFolder() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("/tmp") : exe.parent_path().string();
}

// The file of the size asked for last; the one before is removed first.
class LongFile {
public:
    const std::string& path(std::uint64_t blocks) {
        if (blocks != mBlocks) {
            std::filesystem::remove(mPath);
            mBlocks = blocks;
            mPath = mFolder.path("long-" + std::to_string(blocks) + ".VNdat");
            kvx::bench::writeBenchRecording(mPath, blocks);
        }
        return mPath;
    }

private:
    kvx::bench::BenchFolder mFolder{buildFolder()};
    std::uint64_t mBlocks = 0;
    std::string mPath;
};

LongFile& longFile() {
    static LongFile file;
    return file;
}

// The program's store and its files, as the window has them.
struct Program {
    kvx::FixedMemoryStatus memory{kvx::kRingBytes + 1};
    kvx::ScriptedPrompts prompts;
    kvx::WorkerEvents sink;  // every event ignored
    kvx::SampleStore store{memory, prompts, sink};
    kvx::RecordingFiles files{store, sink};

    // The file is opened without sharing: the one shown is closed first.
    void open(const std::string& path) {
        files.closeShown();
        kvx::RecordingHeader header;
        if (files.openRecording(path, header) != kvx::OpenStatus::opened) std::abort();
    }
};

Program& program() {
    static Program p;
    return p;
}

std::uint64_t blocksOf(const benchmark::State& state) { return static_cast<std::uint64_t>(state.range(0)); }

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024 / 1e6;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

void BM_LongFile_Open(benchmark::State& state) {
    const std::string& path = longFile().path(blocksOf(state));
    Program& p = program();
    for (auto _ : state) {
        state.PauseTiming();
        p.files.closeShown();
        state.ResumeTiming();
        p.open(path);
    }
    state.counters["held_blocks"] = p.store.heldBlocks();
    p.files.closeShown();  // the tool's opens are refused while the program holds the file
}

void BM_LongFile_Info(benchmark::State& state) {
    const std::string& path = longFile().path(blocksOf(state));
    for (auto _ : state) {
        kvx::cli::RecordingSource source(path);
        const std::string text = kvx::cli::summaryText(kvx::cli::summarise(source, false));
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_LongFile_Jump(benchmark::State& state) {
    const std::uint64_t blocks = blocksOf(state);
    const std::string& path = longFile().path(blocks);
    Program& p = program();
    p.open(path);
    const std::uint64_t position = blocks * kvx::kRecordingBlockMicros / 10 * 9;
    kvx::FillParams params;
    for (auto _ : state)
        if (!p.files.reloadWindow(position, params)) std::abort();
    state.counters["window_first_block"] = static_cast<double>(params.windowStart / kvx::kRecordingBlockMicros);
    p.files.closeShown();
}

void BM_LongFile_Export10s(benchmark::State& state) {
    const std::uint64_t blocks = blocksOf(state);
    const std::string& path = longFile().path(blocks);
    const double duration = static_cast<double>(blocks * kvx::kRecordingBlockMicros) / 1e6;
    const double from = std::max(0.0, std::min(0.9 * duration, duration - 10.0));
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        kvx::cli::RecordingSource source(path);
        const kvx::cli::ExportSelection selection = kvx::cli::selectExport(source.info(), from, from + 10.0, {});
        kvx::bench::DiscardingOutput out;
        kvx::cli::writeCsv(source, selection, out, nullptr);
        bytes = out.bytesWritten();
    }
    state.counters["from_s"] = from;
    state.counters["csv_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_LongFile_FullCsv(benchmark::State& state) {
    const std::string& path = longFile().path(blocksOf(state));
    std::uint64_t bytes = 0;
    double growth = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        kvx::cli::RecordingSource source(path);
        const kvx::cli::ExportSelection selection = kvx::cli::selectExport(source.info(), {}, {}, {});
        kvx::bench::DiscardingOutput out;
        kvx::cli::writeCsv(source, selection, out, nullptr);
        bytes += out.bytesWritten();
        growth = std::max(growth, residentMegabytes() - before);
    }
    state.counters["GBps"] = benchmark::Counter(static_cast<double>(bytes) / 1e9, benchmark::Counter::kIsRate);
    state.counters["csv_GB"] = static_cast<double>(bytes) / 1e9 / static_cast<double>(state.iterations());
    state.counters["rss_growth_MB"] = growth;
}

// One size after the other, so that each file is made once.
void registerSize(std::int64_t blocks) {
    const auto add = [blocks](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->Arg(blocks)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("BM_LongFile_Open", BM_LongFile_Open);
    add("BM_LongFile_Info", BM_LongFile_Info);
    add("BM_LongFile_Jump", BM_LongFile_Jump);
    add("BM_LongFile_Export10s", BM_LongFile_Export10s);
    add("BM_LongFile_FullCsv", BM_LongFile_FullCsv)->Iterations(blocks >= 100'000 ? 1 : 3);
}

const bool registered = [] {
    for (const std::int64_t blocks : {1'000, 20'000, 100'000, 500'000}) registerSize(blocks);
    return true;
}();

}  // namespace
