// One display fill on a full ring of random samples, live position.
// Arguments: channel count, time-base index (0 = 100 us/div .. 15 = 10 s/div), plot columns,
// trigger (0 = off; 1 = on at a level the samples never reach, so that the
// search walks its whole budget of ten divisions: the slowest search), OBD
// (0 = no answers in the ring and no rows, as before a data block; 1 = one
// answer per 50 ms in the ring, rows inactive; 2 = the same answers and eight
// active rows, one per answered PID).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>

#include "acquisition/Fill.h"
#include "acquisition/FillAnswerPositions.h"
#include "acquisition/LiveTriggerSearch.h"
#include "acquisition/SampleStore.h"
#include "graph/CGraphLayout.h"
#include "graph/TimeBaseTable.h"
#include "graph/ViewCommands.h"
#include "obd/ObdRowSet.h"
#include "platform/MemoryStatus.h"
#include "platform/WorkerEvents.h"
#include "support/ScriptedPrompts.h"

namespace {

struct Ring {
    kvx::FixedMemoryStatus memory{kvx::kRingBytes + 1};
    kvx::ScriptedPrompts prompts;
    kvx::WorkerEvents sink;  // every event ignored
    std::unique_ptr<kvx::SampleStore> store = std::make_unique<kvx::SampleStore>(memory, prompts, sink);
    std::unique_ptr<std::array<kvx::OBDChannel, kvx::kObdRows>> obdRows =
        std::make_unique<std::array<kvx::OBDChannel, kvx::kObdRows>>();
    int channels = 0;
    bool answers = false;

    // The PIDs the logger polls in turn, one every 7 blocks (about 50 ms).
    static constexpr std::array<std::uint8_t, 8> kPids = {0x0C, 0x0D, 0x05, 0x11, 0x04, 0x0F, 0x10, 0x0B};
    static constexpr std::uint32_t kBlocksPerAnswer = 7;

    void fillWith(int n, bool withAnswers) {
        if (channels == n && answers == withAnswers) return;
        channels = n;
        answers = withAnswers;
        std::mt19937 random(1);
        store->clear();
        store->setChannelCount(n);
        kvx::SampleBlock block{};
        for (std::uint32_t b = 0; b < kvx::kRingMaxHeld; ++b) {
            block.minimum.fill(0xFFFF);
            block.maximum.fill(0);
            for (std::size_t k = 0; k < block.samples.size(); ++k) {
                const auto v = static_cast<std::uint16_t>(5000 + random() % 3000);
                block.samples[k] = v;
                const std::size_t c = k % static_cast<std::size_t>(n);
                if (v < block.minimum[c]) block.minimum[c] = v;
                if (v > block.maximum[c]) block.maximum[c] = v;
            }
            block.obd = {};
            if (withAnswers && b % kBlocksPerAnswer == 0) {
                const std::uint8_t pid = kPids[(b / kBlocksPerAnswer) % kPids.size()];
                block.obd[0] = kvx::ObdSlot{pid, {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()), 0, 0}};
            }
            store->appendBlock(block);
        }
    }
};

Ring& ring() {
    static Ring shared;
    return shared;
}

// One fill's request as the store gives it, on the shared ring.
class FillCase {
public:
    // channel count, time-base index, plot columns, trigger, OBD (as BM_Fill's arguments)
    // `rows` and `positions`: rows and kept answer positions of the case's
    // own (null: the shared ring's rows and the store's positions).
    FillCase(int n, std::size_t timeBase, std::uint16_t columns, bool trigger, int obd,
             std::array<kvx::OBDChannel, kvx::kObdRows>* rows = nullptr, kvx::FillAnswerPositions* positions = nullptr)
        : mStep(kvx::kTimeBaseTable[timeBase]), mRows(rows ? *rows : *ring().obdRows) {
        Ring& r = ring();
        r.fillWith(n, obd != 0);
        std::array<kvx::OBDChannel, kvx::kObdRows>& own = rows ? *rows : *r.obdRows;
        for (kvx::OBDChannel& row : own) {
            row.setPositionDecoder(&kvx::obdvalue::rowY);
            row.setValueReader(&kvx::obdvalue::rowAnswerValue);
        }
        kvx::view::defaultView(mView, mLayout, &mRows, nullptr);
        std::array<kvx::ObdPidItem, 8> block{};
        if (obd == 2)
            for (std::size_t k = 0; k < block.size(); ++k) block[k] = kvx::ObdPidItem{Ring::kPids[k], 0};
        mRows.applyDataBlock(block);
        mParams.obdChannels = own.data();
        mParams.ring = r.store->ringData();
        mParams.index = r.store->blockIndex();  // as the store's own requests give them
        mParams.answerPositions = positions ? positions : r.store->fillAnswerPositions();
        mParams.writeIndex = r.store->writeIndex();
        mParams.oldestIndex = r.store->oldestIndex();
        mParams.points = &mPoints;
        mParams.channelCount = static_cast<std::uint32_t>(n);
        mParams.usPerDivision = mStep.usPerDiv;
        mParams.position = kvx::kLivePosition;
        mParams.columns = columns;
        mParams.scale.plotLeft = 192;
        for (std::size_t i = 0; i < 8; ++i) {
            mParams.scale.zeroY[i] = 262;
            mParams.scale.voltsPerPixel[i] = 2.0 * 8 / 480;
        }
        mParams.trigger.enabled = trigger;
        mParams.trigger.rawLevel = 9000;  // above every sample
        if (trigger) mHooks.trigger = &mSearch;
    }

    std::uint32_t run() { return kvx::runFill(mParams, mHooks); }
    // The math channel of the fill's request (off as the case is made).
    void setMath(const kvx::MathFill& math) { mParams.math = math; }
    // Every row's range in the fill's request: the catalogue's or the automatic.
    void setRangeMode(kvx::ObdRangeMode mode) {
        for (std::size_t k = 0; k < kvx::kObdRows; ++k) {
            mRows.row(k).setRangeMode(mode);
            mParams.obdRanges[k] = mRows.row(k).requestedRange();
        }
    }
    const kvx::TimeBaseStep& step() const { return mStep; }

private:
    const kvx::TimeBaseStep mStep;
    kvx::GraphViewState mView;
    kvx::CGraphLayout mLayout;
    kvx::ObdRowSet mRows;
    kvx::FillPointArrays mPoints;
    kvx::FillParams mParams;
    kvx::LiveTriggerSearch mSearch;
    kvx::FillHooks mHooks;
};

void BM_Fill(benchmark::State& state) {
    FillCase fill(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)),
                  static_cast<std::uint16_t>(state.range(2)), state.range(3) != 0, static_cast<int>(state.range(4)));
    std::uint32_t count = 0;
    for (auto _ : state) {
        count = fill.run();
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = count;
    state.counters["obdPoints"] = (*ring().obdRows)[0].pointCount();
    state.SetLabel(fill.step().text().data());
}
BENCHMARK(BM_Fill)
    ->ArgNames({"channels", "timebase", "columns", "trigger", "obd"})
    ->Args({8, 15, 2000, 0, 0})
    ->Args({1, 15, 2000, 0, 0})
    ->Args({8, 12, 2000, 0, 0})
    ->Args({8, 6, 800, 0, 0})
    ->Args({1, 6, 800, 0, 0})
    ->Args({8, 0, 800, 0, 0})
    ->Args({8, 0, 2000, 0, 0})
    ->Args({1, 0, 2000, 0, 0})
    ->Args({1, 10, 2000, 1, 0})
    ->Args({8, 10, 2000, 1, 0})
    ->Args({1, 6, 800, 1, 0})
    // Eight OBD rows against none, on the same time bases.
    ->Args({8, 15, 2000, 0, 1})
    ->Args({8, 15, 2000, 0, 2})
    ->Args({8, 12, 2000, 0, 1})
    ->Args({8, 12, 2000, 0, 2})
    ->Args({8, 6, 800, 0, 1})
    ->Args({8, 6, 800, 0, 2})
    ->Unit(benchmark::kMicrosecond);

// What the automatic range costs: eight active rows with fixed (catalogue)
// ends and eight with automatic ends, each set with its own rows and kept
// answer positions as one display keeps them from fill to fill, filled in
// turn within each iteration so that drift of the machine hits both alike;
// the counters are microseconds per fill.
// Arguments: time-base index, plot columns (eight channels).
void BM_FillObdRanges(benchmark::State& state) {
    constexpr std::array<std::pair<kvx::ObdRangeMode, const char*>, 2> kModes = {{
        {kvx::ObdRangeMode::Catalogue, "us_fixed"},
        {kvx::ObdRangeMode::Automatic, "us_automatic"},
    }};
    std::array<std::unique_ptr<std::array<kvx::OBDChannel, kvx::kObdRows>>, kModes.size()> rows;
    std::array<std::unique_ptr<kvx::FillAnswerPositions>, kModes.size()> positions;
    std::array<std::unique_ptr<FillCase>, kModes.size()> fills;
    for (std::size_t k = 0; k < kModes.size(); ++k) {
        rows[k] = std::make_unique<std::array<kvx::OBDChannel, kvx::kObdRows>>();
        positions[k] = std::make_unique<kvx::FillAnswerPositions>();
        fills[k] = std::make_unique<FillCase>(8, static_cast<std::size_t>(state.range(0)),
                                              static_cast<std::uint16_t>(state.range(1)), false, 2, rows[k].get(),
                                              positions[k].get());
        fills[k]->setRangeMode(kModes[k].first);
    }
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, kModes.size()> spent{};
    for (auto _ : state) {
        for (std::size_t k = 0; k < kModes.size(); ++k) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(fills[k]->run());
            spent[k] += Clock::now() - start;
        }
    }
    const FillCase& fill = *fills[0];
    for (std::size_t k = 0; k < kModes.size(); ++k)
        state.counters[kModes[k].second] =
            std::chrono::duration<double, std::micro>(spent[k]).count() / static_cast<double>(state.iterations());
    state.counters["automatic_over_fixed"] =
        std::chrono::duration<double>(spent[1]).count() / std::chrono::duration<double>(spent[0]).count();
    state.SetLabel(fill.step().text().data());
}
BENCHMARK(BM_FillObdRanges)
    ->ArgNames({"timebase", "columns"})
    ->Args({15, 2000})
    ->Args({12, 2000})
    ->Args({6, 800})
    ->Unit(benchmark::kMicrosecond);

// What the math channel costs: the same fill with it off and with A×B of
// channels 1 and 2 on, in turn within each iteration so that drift of the
// machine hits both alike; the counters are microseconds per fill.
// Arguments: channel count, time-base index, plot columns.
void BM_FillMath(benchmark::State& state) {
    FillCase fill(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)),
                  static_cast<std::uint16_t>(state.range(2)), false, 0);
    kvx::MathFill product;
    product.enabled = true;
    product.operation = kvx::MathOperation::Product;
    product.sourceA = 0;
    product.sourceB = 1;
    product.gainB = 100.0;  // a 10 mV/A clamp: watts
    product.zeroY = 262;
    product.unitsPerPixel = 0.05;
    using Clock = std::chrono::steady_clock;
    const std::array<std::pair<kvx::MathFill, const char*>, 2> kModes = {{
        {kvx::MathFill{}, "us_off"},
        {product, "us_on"},
    }};
    std::array<Clock::duration, kModes.size()> spent{};
    for (auto _ : state) {
        for (std::size_t k = 0; k < kModes.size(); ++k) {
            fill.setMath(kModes[k].first);
            const auto start = Clock::now();
            benchmark::DoNotOptimize(fill.run());
            spent[k] += Clock::now() - start;
        }
    }
    for (std::size_t k = 0; k < kModes.size(); ++k)
        state.counters[kModes[k].second] =
            std::chrono::duration<double, std::micro>(spent[k]).count() / static_cast<double>(state.iterations());
    state.counters["on_over_off"] =
        std::chrono::duration<double>(spent[1]).count() / std::chrono::duration<double>(spent[0]).count();
    state.SetLabel(fill.step().text().data());
}
BENCHMARK(BM_FillMath)
    ->ArgNames({"channels", "timebase", "columns"})
    ->Args({8, 15, 2000})
    ->Args({2, 15, 2000})
    ->Args({8, 12, 2000})
    ->Args({8, 6, 800})
    ->Args({2, 0, 2000})
    ->Unit(benchmark::kMicrosecond);

// What the index's finer levels buy: the same fill with both levels, with
// the parts alone, the cuts alone and neither, in turn within each iteration
// so that drift of the machine hits all alike; the counters are microseconds
// per fill. Arguments: channel count, time-base index, plot columns.
void BM_FillIndexLevels(benchmark::State& state) {
    FillCase fill(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)),
                  static_cast<std::uint16_t>(state.range(2)), false, 0);
    using Clock = std::chrono::steady_clock;
    constexpr std::array<std::pair<kvx::IndexLevels, const char*>, 4> kLevels = {{
        {kvx::IndexLevels::partsAndCuts, "us_parts_and_cuts"},
        {kvx::IndexLevels::partsOnly, "us_parts_only"},
        {kvx::IndexLevels::cutsOnly, "us_cuts_only"},
        {kvx::IndexLevels::none, "us_blocks_only"},
    }};
    std::array<Clock::duration, kLevels.size()> spent{};
    for (auto _ : state) {
        for (std::size_t k = 0; k < kLevels.size(); ++k) {
            kvx::setFillIndexLevels(kLevels[k].first);
            const auto start = Clock::now();
            benchmark::DoNotOptimize(fill.run());
            spent[k] += Clock::now() - start;
        }
    }
    kvx::setFillIndexLevels(kvx::IndexLevels::partsAndCuts);
    for (std::size_t k = 0; k < kLevels.size(); ++k)
        state.counters[kLevels[k].second] =
            std::chrono::duration<double, std::micro>(spent[k]).count() / static_cast<double>(state.iterations());
    state.SetLabel(fill.step().text().data());
}
BENCHMARK(BM_FillIndexLevels)
    ->ArgNames({"channels", "timebase", "columns"})
    ->Args({8, 15, 2000})
    ->Args({8, 15, 1088})
    ->Args({8, 12, 2000})
    ->Args({8, 9, 2000})
    ->Args({8, 6, 800})
    ->Args({1, 6, 800})
    ->Args({8, 0, 800})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
