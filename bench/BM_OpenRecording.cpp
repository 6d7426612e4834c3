// Opening a recording of 20,000 blocks (longer than the ring): header check and
// the first 16383 blocks decoded into the sample ring, against a plain read()
// of the same bytes straight into the ring's memory. The file lies in /tmp and
// is read once before, so both read from a warm page cache.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "recording/BlockWriter.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingHeader.h"
#include "recording/RecordingReader.h"

namespace {

// Together with kFileBlocks this makes the file longer than the ring, so a load fills the ring to
// its limit of kRingSlots - 1 blocks, 16383, and leaves the remaining 3617 blocks of the file
// unread.
constexpr std::uint32_t kRingSlots = 16384;
constexpr std::uint64_t kFileBlocks = 20000;
constexpr std::uint64_t kLoadedBytes = kvx::kRecordingHeaderBytes + std::uint64_t{kRingSlots - 1} * kvx::kSampleBlockBytes;

// Builds the recording once in the constructor, using the ring as the source of the samples.
// Afterwards open() and plainRead() both overwrite that same ring, so its contents between calls
// depend on which ran last. Any failed step aborts the process, because a timing of a partial load
// would mean nothing.
class BenchFile {
public:
    BenchFile() : mRing(std::make_unique<kvx::SampleBlock[]>(kRingSlots)) {
        // mkdtemp() replaces the X characters in place, so the name must sit in a writable string
        // and is copied to mDir only after the call.
        std::string dir = "/tmp/kvx-bench-XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) std::abort();
        mDir = dir;
        mPath = dir + "/long.VNdat";
        // Gives each sample a value from 6400 to 7299 that varies with slot and position: slot 1,
        // sample 0 becomes 6400 + 31 = 6431.
        for (std::uint32_t s = 0; s < kRingSlots; ++s)
            for (std::size_t k = 0; k < mRing[s].samples.size(); ++k)
                mRing[s].samples[k] = static_cast<std::uint16_t>(6400 + ((s * 31 + k) % 900));
        kvx::PosixRecordingFile file;
        if (file.create(mPath) != 0) std::abort();
        kvx::RecordingHeader header;
        header.channelCount = 8;
        if (!kvx::WriteFileHeader(file, header).ok()) std::abort();
        kvx::BlockWriter writer;
        // Writes 16383 blocks in the first pass and 3617 in the second, both from slot 0, so the
        // file's tail repeats the ring's first blocks. A pass is capped at kRingSlots - 1 because
        // the end index has to stay inside the ring.
        for (std::uint64_t written = 0; written < kFileBlocks;) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kFileBlocks - written, kRingSlots - 1));
            if (writer.writeRange(file, {mRing.get(), kRingSlots}, 0, n).written != n) std::abort();
            written += n;
        }
        file.close();
        plainRead();  // warms the page cache
    }
    ~BenchFile() {
        // The error_code overload reports failure without throwing, which matters in a destructor,
        // where an escaping exception would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }

    std::span<kvx::SampleBlock> ring() { return {mRing.get(), kRingSlots}; }

    // Goes through the whole open path each time: inspect() has to run first, since the window is
    // planned from the block count it delivers.
    void open() {
        kvx::PosixRecordingFile file;
        if (file.openForReading(mPath) != 0) std::abort();
        kvx::RecordingInfo info;
        if (mReader.inspect(file, info) != kvx::OpenStatus::opened) std::abort();
        const kvx::RecordingWindow window = kvx::planRecordingWindow(info.blockCount, 0, kRingSlots);
        if (mReader.loadWindow(file, window, ring()).loaded != kRingSlots - 1) std::abort();
        // Slot 16382 is the last one that 16383 blocks starting at slot 0 reach.
        benchmark::DoNotOptimize(mRing[kRingSlots - 2].samples[100]);
    }

    // The same bytes with read() calls straight into the ring's memory, no decoding.
    void plainRead() {
        const int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) std::abort();
        std::uint8_t header[kvx::kRecordingHeaderBytes];
        auto* into = reinterpret_cast<std::uint8_t*>(mRing.get());
        std::uint64_t done = 0;
        if (::read(fd, header, sizeof header) != static_cast<ssize_t>(sizeof header)) std::abort();
        done += sizeof header;
        // read() may deliver less than requested, so the loop continues from where the last call
        // stopped. A return of 0, the end of the file, aborts like an error, since the file must
        // hold at least kLoadedBytes.
        while (done < kLoadedBytes) {
            // The header went into its own buffer but counts in `done`, so its size is subtracted
            // to make the first block land at the ring's start.
            const ssize_t n = ::read(fd, into + (done - sizeof header), kLoadedBytes - done);
            if (n <= 0) std::abort();
            done += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(mRing[kRingSlots - 2].samples[100]);
    }

private:
    std::unique_ptr<kvx::SampleBlock[]> mRing;
    kvx::RecordingReader mReader;
    std::string mDir;
    std::string mPath;
};

// Constructed on the first call and shared by the benchmarks here, so the file is written once.
// Each benchmark calls this before its timing loop, which keeps the setup out of the measurement.
BenchFile& benchFile() {
    static BenchFile file;
    return file;
}

void BM_OpenRecording(benchmark::State& state) {
    BenchFile& f = benchFile();
    for (auto _ : state) f.open();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLoadedBytes));
    state.SetItemsProcessed(state.iterations() * (kRingSlots - 1));
}
BENCHMARK(BM_OpenRecording)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadLoop(benchmark::State& state) {
    BenchFile& f = benchFile();
    for (auto _ : state) f.plainRead();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLoadedBytes));
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn within each iteration, so drift of the machine hits both alike;
// `ratio` is the open's throughput over the plain read's.
void BM_OpenVersusPlainRead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BenchFile& f = benchFile();
    Clock::duration open{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        f.open();
        const auto t1 = Clock::now();
        f.plainRead();
        const auto t2 = Clock::now();
        open += t1 - t0;
        plain += t2 - t1;
    }
    const double openSeconds = std::chrono::duration<double>(open).count();
    const double plainSeconds = std::chrono::duration<double>(plain).count();
    const double bytes = static_cast<double>(kLoadedBytes) * static_cast<double>(state.iterations());
    state.counters["open_GBps"] = bytes / openSeconds / 1e9;
    state.counters["plain_GBps"] = bytes / plainSeconds / 1e9;
    // The byte count cancels out, leaving time over time: 10 ms for the plain read against 20 ms
    // for the open gives 0.5.
    state.counters["ratio"] = plainSeconds / openSeconds;
}
BENCHMARK(BM_OpenVersusPlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
