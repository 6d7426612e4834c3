// The store's file operations on real files: save and open, the windowed
// reload the display fill runs, refused files, and stopping the recording
// while the fill thread waits in a blocking event.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "acquisition/Fill.h"
#include "acquisition/SampleStore.h"
#include "graph/GraphModel.h"
#include "platform/MarshalledEvents.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "platform/NotificationDispatcher.h"
#include "recording/FileCommands.h"
#include "recording/FileCommandView.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingFormat.h"
#include "RecordingTestFiles.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using test::patternBlock;
using test::sameBlock;

class QuietView final : public FileCommandView {
public:
    explicit QuietView(GraphModel& model) : model(model) {}
    void setDisplayMode(DisplayMode) override {}
    void requestRefill() override {}
    void requestRepaint() override {}
    void obdRowCountChanged(std::size_t rows) override { obdRows = rows; }
    void setWaitCursor(bool) override {}
    bool loggerConnected() const override { return false; }
    const ChannelViews& channelRecords() const override { return model.view().channels; }
    std::array<ObdPanelDefinition, kRecordingObdPanels> obdPanels() const override {
        return obdPanelsOf(model.obdChannels());
    }
    void takeRecords(const RecordingHeader& header) override { model.takeRecords(header.channels, header.obdPanels); }
    void showFromStart(std::uint64_t total) override { model.showFromStart(total); }
    std::optional<MathChannel> mathAtSave() const override {
        return model.mathChannel().enabled ? std::optional<MathChannel>(model.mathChannel()) : std::nullopt;
    }
    void takeMath(const MathChannel& math) override { model.setMathChannel(math); }
    GraphModel& model;
    std::size_t obdRows = 99;
};

class RecordingFilesTest : public ::testing::Test {
protected:
    void append(std::uint64_t from, std::uint64_t count) {
        for (std::uint64_t i = from; i < from + count; ++i) ASSERT_TRUE(store.appendBlock(patternBlock(i)));
    }
    // The held blocks, oldest first, are pattern blocks `first`, `first` + 1, ...
    void expectHeldPattern(std::uint64_t first, std::uint32_t count) {
        ASSERT_EQ(store.heldBlocks(), count);
        for (std::uint32_t k = 0; k < count; ++k)
            if (!sameBlock(store.block(store.oldestIndex() + k), patternBlock(first + k))) {
                ADD_FAILURE() << "held block " << k << " is not file block " << first + k;
                return;
            }
    }
    OBDChannel& row(std::size_t k) { return model.obdChannel(k); }
    // The header of the store's state and the view's records, as the file commands write it.
    RecordingHeader header() {
        return RecordingHeader::of(static_cast<std::uint32_t>(store.channelCount()), model.view().channels,
                                   obdPanelsOf(model.obdChannels()));
    }
    // Opens `path` and gives the view its records, as the file commands do.
    OpenStatus open(const std::string& path, std::size_t& activeRows) {
        RecordingHeader loaded;
        const OpenStatus status = files.openRecording(path, loaded);
        if (status != OpenStatus::opened) return status;
        model.takeRecords(loaded.channels, loaded.obdPanels);
        activeRows = loaded.activeObdPanels();
        return status;
    }
    void setRow(std::size_t k, std::uint8_t pid, bool active) {
        row(k).definition().pid = pid;
        row(k).setActive(active);
    }

    test::TempFolder folder;
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    SampleStore store{memory, prompts, sink};
    GraphModel model{store};
    RecordingFiles files{store, sink};
};

TEST_F(RecordingFilesTest, SavedMemoryOpensAgainWithTheSameBlocksAndState) {
    // A few blocks, and a ring that has wrapped (its oldest block is not in slot 0).
    struct Case {
        std::uint64_t appended;
        std::uint64_t firstHeld;
        std::uint32_t held;
    };
    for (const Case c : {Case{300, 0, 300}, Case{kRingSlots + 100, 101, kRingMaxHeld}}) {
        SCOPED_TRACE(c.appended);
        {
            SemaphoreGuard lock(store.bufferLock(), 1000);
            store.clearForNewData();
        }
        ASSERT_TRUE(store.setChannelCount(4));
        model.view().channels[1].voltsPerDiv = 2.0;
        setRow(0, 0x0C, true);
        append(0, c.appended);
        store.setUnsavedData(true);
        const std::string path = folder.file("saved.VNdat");
        ASSERT_EQ(files.saveMemoryTo(path, header()), RecordingFiles::SaveStatus::saved);
        // The blocks, then the trailer after them.
        const std::uint64_t bytes = std::filesystem::file_size(path);
        EXPECT_EQ(recordingBlockCount(bytes), c.held);
        EXPECT_GT(bytes, recordingBlockOffset(c.held));

        // Something else in memory, then the file.
        ASSERT_TRUE(store.setChannelCount(8));
        model.view().channels[1].voltsPerDiv = 5.0;
        {
            SemaphoreGuard lock(store.bufferLock(), 1000);
            store.clearForNewData();
        }
        append(900000, 10);
        const std::size_t titlesBefore = sink.count(test::Ev::TitleChanged);
        std::size_t activeRows = 0;
        ASSERT_EQ(open(path, activeRows), OpenStatus::opened);
        expectHeldPattern(c.firstHeld, c.held);
        EXPECT_EQ(store.oldestIndex(), 0u);
        EXPECT_EQ(store.channelCount(), 4);
        EXPECT_EQ(model.view().channels[1].voltsPerDiv, 2.0);
        EXPECT_EQ(activeRows, 1u);
        EXPECT_EQ(store.totalAcquiredTime(), std::uint64_t{c.held} * kRecordingBlockMicros);
        EXPECT_TRUE(store.isFileShown());
        EXPECT_TRUE(files.fileShown());
        EXPECT_EQ(store.openedFileName(), path);
        EXPECT_FALSE(store.hasUnsavedData());
        EXPECT_EQ(sink.count(test::Ev::TitleChanged), titlesBefore + 1);
        EXPECT_TRUE(files.closeShown());
        EXPECT_FALSE(store.isFileShown());
        EXPECT_EQ(store.heldBlocks(), 0u);
    }
}

TEST_F(RecordingFilesTest, PanelsWithoutAPidAreInactiveAfterOpen) {
    setRow(0, 0x0C, true);
    setRow(3, 0x0D, false);  // a PID makes it active in the file's state
    for (std::size_t k : {1u, 2u, 4u, 5u, 6u, 7u}) setRow(k, 0, false);
    append(0, 5);
    const std::string path = folder.file("panels.VNdat");
    ASSERT_EQ(files.saveMemoryTo(path, header()), RecordingFiles::SaveStatus::saved);

    // Before the open every row is active, most of them with a PID the file does not have.
    for (std::size_t k = 0; k < kObdRows; ++k) setRow(k, 0x05, true);
    std::size_t activeRows = 0;
    ASSERT_EQ(open(path, activeRows), OpenStatus::opened);
    EXPECT_EQ(activeRows, 2u);
    for (std::size_t k = 0; k < kObdRows; ++k) {
        const bool withPid = k == 0 || k == 3;
        EXPECT_EQ(row(k).active(), withPid) << "row " << k;
        EXPECT_EQ(row(k).pid(), k == 0 ? 0x0C : k == 3 ? 0x0D : 0) << "row " << k;
    }
}

TEST_F(RecordingFilesTest, OpenTakesTheFilesChannelCountWhateverTheModeWas) {
    struct Case {
        int before;
        std::uint32_t inFile;
    };
    for (const Case c : {Case{8, 2}, Case{8, 1}, Case{1, 8}, Case{2, 4}}) {
        const std::string path = folder.file("mode" + std::to_string(c.inFile) + ".VNdat");
        test::writePatternFile(path, c.inFile, 20);
        ASSERT_TRUE(store.setChannelCount(c.before));
        std::size_t activeRows = 0;
        ASSERT_EQ(open(path, activeRows), OpenStatus::opened);
        EXPECT_EQ(store.channelCount(), static_cast<int>(c.inFile)) << c.before << " -> " << c.inFile;
        expectHeldPattern(0, 20);
    }
}

TEST_F(RecordingFilesTest, TheFillsWindowedReloadLoadsTheWindowAtThePosition) {
    constexpr std::uint64_t kFileBlocks = 20000;
    const std::string path = folder.file("long.VNdat");
    test::writePatternFile(path, 8, kFileBlocks);
    std::size_t activeRows = 0;
    ASSERT_EQ(open(path, activeRows), OpenStatus::opened);
    expectHeldPattern(0, kRingMaxHeld);
    EXPECT_EQ(store.totalAcquiredTime(), kFileBlocks * kRecordingBlockMicros);

    // 10 s per division: the screen (100 s) leaves the first window (117 s) past 17 s.
    constexpr std::uint32_t kUsPerDivision = 10'000'000;
    const FillHooks hooks{nullptr, &files, &store.bufferLock()};
    struct Case {
        std::uint64_t screenStart;  // time at the plot's left edge
        std::uint64_t firstBlock;
        std::uint32_t blocks;
    };
    // The window begins RecordingFiles::kReloadLookBackBlocks before the screen.
    constexpr std::uint64_t kBack = RecordingFiles::kReloadLookBackBlocks;
    for (const Case c : {Case{5000 * kRecordingBlockMicros, 5000 - kBack, static_cast<std::uint32_t>(kFileBlocks - (5000 - kBack))},  // to the end
                         Case{0, 0, kRingMaxHeld},
                         Case{500 * kRecordingBlockMicros, 0, kRingMaxHeld},
                         Case{kFileBlocks * kRecordingBlockMicros, kFileBlocks - kRingMaxHeld - kBack, kRingMaxHeld}}) {
        SCOPED_TRACE(c.screenStart);
        FillParams params;
        params.ring = store.ringData();
        params.writeIndex = store.writeIndex();
        params.oldestIndex = store.oldestIndex();
        params.windowStart = store.windowStart();
        params.channelCount = 8;
        params.usPerDivision = kUsPerDivision;
        params.position = c.screenStart + 5 * std::uint64_t{kUsPerDivision};
        (void)findFillStart(params, hooks);
        EXPECT_EQ(params.oldestIndex, 0u);
        EXPECT_EQ(params.writeIndex, c.blocks);
        EXPECT_EQ(params.windowStart, c.firstBlock * kRecordingBlockMicros);
        EXPECT_EQ(store.windowStart(), c.firstBlock * kRecordingBlockMicros);
        expectHeldPattern(c.firstBlock, c.blocks);
        // The whole file's length stays the total: the time track spans the file.
        EXPECT_EQ(store.totalAcquiredTime(), kFileBlocks * kRecordingBlockMicros);
    }
}

// After a windowed reload deep into a long file, the OBD rows begin at the
// plot's first column: the window reaches back far enough for the walk to
// find the last answer before the screen.
TEST_F(RecordingFilesTest, ObdRowsStartAtTheFirstColumnAfterAWindowedReload) {
    constexpr std::uint64_t kFileBlocks = 20000;
    constexpr std::uint64_t kEvery = 200;  // one speed answer every 1.4 s
    const std::string path = folder.file("sparse.VNdat");
    test::writeBlocksFile(path, 1, kFileBlocks, [](std::uint64_t b) {
        SampleBlock block{};
        if (b % kEvery == 0) block.obd[0] = ObdSlot{0x0D, {static_cast<std::uint8_t>(b / kEvery), 0, 0, 0}};
        return block;
    });
    std::size_t activeRows = 0;
    ASSERT_EQ(open(path, activeRows), OpenStatus::opened);
    setRow(0, 0x0D, true);

    constexpr std::uint32_t kUsPerDivision = 10'000'000;
    const FillHooks hooks{nullptr, &files, &store.bufferLock()};
    // Screens that start between two answers, so that the first column
    // repeats the answer before them.
    for (const std::uint64_t firstBlock : {5050u, 5100u, 6010u}) {
        SCOPED_TRACE(firstBlock);
        FillPointArrays points;
        FillParams params;
        params.obdChannels = model.obdChannels().data();
        params.ring = store.ringData();
        params.writeIndex = store.writeIndex();
        params.oldestIndex = store.oldestIndex();
        params.windowStart = store.windowStart();
        params.points = &points;
        params.channelCount = 1;
        params.usPerDivision = kUsPerDivision;
        params.columns = 800;
        params.position = firstBlock * kRecordingBlockMicros + 5 * std::uint64_t{kUsPerDivision};
        (void)runFill(params, hooks);
        const OBDChannel& speed = row(0);
        ASSERT_GT(speed.historyLength(), 0);
        EXPECT_EQ(speed.historyAt(0).pid, 0x0D);
        EXPECT_EQ(speed.historyAt(0).data[0], firstBlock / kEvery);
        EXPECT_EQ(speed.points()[0].x, speed.inner().left + 1);
    }
}

TEST_F(RecordingFilesTest, ARefusedFileChangesNothingInMemoryAndSaysSo) {
    ASSERT_TRUE(store.setChannelCount(4));
    setRow(2, 0x0C, true);
    append(7, 50);
    store.setUnsavedData(true);
    const std::uint64_t total = store.totalAcquiredTime();

    const std::string badCount = folder.file("three.VNdat");
    test::writePatternFile(badCount, 3, 10);
    const std::string shortHeader = folder.file("short.VNdat");
    std::ofstream(shortHeader, std::ios::binary) << std::string(kRecordingHeaderBytes - 1, '\x02');
    const std::string missing = folder.file("missing.VNdat");

    MemorySettingsStore settings;
    QuietView view{model};
    FileCommands commands({store, files, prompts, settings, view, sink, folder.path().string()});
    for (const std::string& path : {badCount, shortHeader, missing}) {
        SCOPED_TRACE(path);
        prompts.clear();
        const std::size_t titlesBefore = sink.count(test::Ev::TitleChanged);
        EXPECT_EQ(commands.openRecording(path), 1);
        EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{"Nem sikerült megnyitni a megadott fájlt ."});
        EXPECT_EQ(prompts.shown().at(0).icon, MessageIcon::Error);
        EXPECT_EQ(store.channelCount(), 4);
        expectHeldPattern(7, 50);
        EXPECT_EQ(store.totalAcquiredTime(), total);
        EXPECT_TRUE(store.hasUnsavedData());
        EXPECT_FALSE(store.isFileShown());
        EXPECT_FALSE(files.fileShown());
        EXPECT_TRUE(store.openedFileName().empty());
        EXPECT_TRUE(row(2).active());
        EXPECT_EQ(row(2).pid(), 0x0C);
        EXPECT_EQ(view.obdRows, 99u);  // the layout was not touched
        EXPECT_EQ(sink.count(test::Ev::TitleChanged), titlesBefore);
    }
}

class TrailerCommandsTest : public RecordingFilesTest {
protected:
    TrailerCommandsTest() { append(0, 40); }
    MemorySettingsStore settings;
    QuietView view{model};
    FileCommands commands{{store, files, prompts, settings, view, sink, folder.path().string()}};
};

MathChannel mathOf(MathOperation operation, const char* name) {
    MathChannel math;
    math.enabled = true;
    math.operation = operation;
    math.sourceA = 1;
    math.sourceB = 0;
    math.setName(name);
    math.unitsPerDiv = 50.0;
    math.zeroDivisions = 2.5;
    return math;
}

// Opened and saved again, twice: the start, the VIN, the note and the math
// channel stay; the probes are those the channels have at the save.
TEST_F(TrailerCommandsTest, ASavedFileKeepsItsTrailerWhenSavedAgain) {
    RecordingMetadata first = metadataOf(header());
    first.started = RecordingMetadata::Start{1'798'761'600, 3600};
    first.vin = "WVWZZZ1JZXW000001";
    first.note = "Indítómotor, 10 mV/A lakat";
    first.math = mathOf(MathOperation::Product, "P");
    model.setMathChannel(mathOf(MathOperation::Negate, "user's"));
    setProbe(model.view().channels[0], probePreset(ProbeKind::Clamp10mVPerA));
    first.probes = metadataOf(header()).probes;
    const std::string one = folder.file("one.VNdat");
    ASSERT_EQ(files.saveMemoryTo(one, header(), first), RecordingFiles::SaveStatus::saved);
    setProbe(model.view().channels[0], Probe{});

    ASSERT_TRUE(commands.open(one));
    EXPECT_EQ(files.shownTrailer(), TrailerStatus::read);
    EXPECT_EQ(files.shownMetadata(), first);
    EXPECT_EQ(probeOf(model.view().channels[0]).unitText(), "A") << "the trailer's probe comes back";
    EXPECT_EQ(model.mathChannel(), *first.math) << "the trailer's math channel comes back";
    setProbe(model.view().channels[1], probePreset(ProbeKind::Pressure10Bar));

    const std::string two = folder.file("two.VNdat");
    const std::string three = folder.file("three.VNdat");
    for (const std::string& path : {two, three}) {
        prompts.clear();
        prompts.answerNextFile(path);
        ASSERT_EQ(commands.saveMemoryAs(), path);
        ASSERT_EQ(files.shownTrailer(), TrailerStatus::read) << path;  // the saved file is the shown one
        // The save dialog offered the file's note to be kept or changed.
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_EQ(prompts.shown()[0].noteShown, first.note);
    }
    const RecordingMetadata& kept = files.shownMetadata();
    EXPECT_EQ(kept.started, first.started);
    EXPECT_EQ(kept.vin, first.vin);
    EXPECT_EQ(kept.note, first.note);
    ASSERT_TRUE(kept.probes);
    EXPECT_EQ((*kept.probes)[0], probePreset(ProbeKind::Clamp10mVPerA));
    EXPECT_EQ((*kept.probes)[1], probePreset(ProbeKind::Pressure10Bar));
    EXPECT_EQ(kept.math, first.math);
    expectHeldPattern(0, 40);
}

// A file without a math channel leaves the user's as it is; a save with the
// math channel off writes none.
TEST_F(TrailerCommandsTest, AFileWithoutAMathChannelLeavesTheUsersAlone) {
    const std::string plain = folder.file("plain.VNdat");
    ASSERT_EQ(files.saveMemoryTo(plain, header()), RecordingFiles::SaveStatus::saved);
    const MathChannel users = mathOf(MathOperation::Quotient, "R");
    model.setMathChannel(users);
    ASSERT_TRUE(commands.open(plain));
    ASSERT_EQ(files.shownTrailer(), TrailerStatus::read);
    EXPECT_FALSE(files.shownMetadata().math);
    EXPECT_EQ(model.mathChannel(), users);

    const std::string saved = folder.file("saved.VNdat");
    prompts.answerNextFile(saved);
    ASSERT_EQ(commands.saveMemoryAs(), saved);
    EXPECT_EQ(files.shownMetadata().math, users) << "on: written";

    MathChannel off = users;
    off.enabled = false;
    model.setMathChannel(off);
    const std::string again = folder.file("again.VNdat");
    prompts.answerNextFile(again);
    ASSERT_EQ(commands.saveMemoryAs(), again);
    EXPECT_FALSE(files.shownMetadata().math) << "off: left out";
    EXPECT_EQ(model.mathChannel(), off);
}

// The acquired data's start: the moment START marked, moved on by the blocks
// the full ring dropped since, since a save begins at the oldest block held.
// The saved file is then shown; the memory cleared for it has no start.
TEST_F(TrailerCommandsTest, AcquiredDataStartWhereTheirOldestBlockWasTaken) {
    EXPECT_FALSE(files.heldDataStart()) << "nothing was marked";
    store.clearForNewData();
    const std::time_t before = std::time(nullptr);
    commands.acquisitionStarted();
    const std::time_t after = std::time(nullptr);
    const std::optional<RecordingMetadata::Start> marked = files.heldDataStart();
    ASSERT_TRUE(marked);
    EXPECT_GE(marked->unixSeconds, before);
    EXPECT_LE(marked->unixSeconds, after);

    // 1000 blocks past a full ring: the oldest held one was taken 7.168 s after the start.
    append(0, kRingMaxHeld + 1000);
    ASSERT_EQ(store.droppedBlocks(), 1000u);
    const RecordingMetadata::Start oldest{marked->unixSeconds + 7, marked->utcOffsetSeconds};
    EXPECT_EQ(files.heldDataStart(), std::optional(oldest));

    const std::string path = folder.file("dropped.VNdat");
    store.setUnsavedData(true);
    prompts.answerNextFile(path);
    ASSERT_EQ(commands.saveMemoryAs(), path);
    EXPECT_EQ(files.shownMetadata().started, std::optional(oldest));
    EXPECT_FALSE(files.heldDataStart());
}

// The note typed in the save dialog lands in the trailer; an empty field leaves none.
TEST_F(TrailerCommandsTest, TheSaveDialogsNoteGoesIntoTheTrailer) {
    store.setUnsavedData(true);
    for (const char* note : {"Hideg motor, 2. henger gyújtása", ""}) {
        SCOPED_TRACE(note);
        const std::string path = folder.file(std::string("noted") + (*note ? "1" : "2") + ".VNdat");
        prompts.clear();
        prompts.answerNextFile(path);
        prompts.answerNextNote(note);
        ASSERT_EQ(commands.saveMemoryAs(), path);
        ASSERT_EQ(files.shownTrailer(), TrailerStatus::read);
        EXPECT_EQ(files.shownMetadata().note, note);
    }
}

// A damaged trailer: the file opens with its samples, without the trailer, and says so once.
TEST_F(TrailerCommandsTest, ADamagedTrailerOpensWithoutItAndSaysSoOnce) {
    RecordingMetadata metadata = metadataOf(header());
    metadata.note = "megjegyzés";
    setProbe(model.view().channels[0], probePreset(ProbeKind::Clamp100mVPerA));
    metadata.probes = metadataOf(header()).probes;
    const std::string path = folder.file("damaged.VNdat");
    ASSERT_EQ(files.saveMemoryTo(path, header(), metadata), RecordingFiles::SaveStatus::saved);
    setProbe(model.view().channels[0], Probe{});
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(recordingBlockOffset(40) + 20));
        file.put('\x5A');
    }
    prompts.clear();
    ASSERT_TRUE(commands.open(path));
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kDamagedTrailerMessage)});
    EXPECT_EQ(prompts.shown().at(0).icon, MessageIcon::Warning);
    EXPECT_EQ(files.shownTrailer(), TrailerStatus::damaged);
    EXPECT_TRUE(files.shownMetadata().empty());
    EXPECT_EQ(probeOf(model.view().channels[0]), Probe{});
    expectHeldPattern(0, 40);

    // A file without a trailer opens as it always did: no message.
    const std::string plain = folder.file("plain.VNdat");
    test::writePatternFile(plain, 8, 3);
    prompts.clear();
    ASSERT_TRUE(commands.open(plain));
    EXPECT_TRUE(prompts.messageTexts().empty());
    EXPECT_EQ(files.shownTrailer(), TrailerStatus::none);
}

// The user-interface thread stops the recording while the fill thread waits in
// its (blocking) fill-done event for that same thread: the stop serves the
// event while it waits, so neither waits for the other for ever.
TEST(RecordingFilesBlockingEvents, StoppingTheRecordingServesAPendingFillDone) {
    test::TempFolder folder;
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    std::atomic<bool> queued{false};
    test::RecordingEvents handled;
    NotificationDispatcher dispatcher([&] { queued = true; });
    MarshalledEvents events(dispatcher, handled);
    auto store = std::make_unique<SampleStore>(memory, prompts, events);
    store->setOwnerDispatcher(&dispatcher);
    RecordingFiles files(*store, events);

    GraphModel model(*store);
    ASSERT_EQ(files.startRecording(folder.file("temp.VNdat"), RecordingHeader{}), RecordingFiles::StartStatus::started);
    for (std::uint64_t i = 0; i < 40; ++i) ASSERT_TRUE(store->appendBlock(patternBlock(i)));
    store->needRecordEvent().set();
    model.requestFill(kLivePosition, 800);
    // The fill thread now blocks in its fill-done event until this (the owner) thread serves it.
    ASSERT_TRUE(test::waitUntil([&] { return queued.load(); }));
    EXPECT_EQ(handled.count(test::Ev::FillDone), 0u);

    std::uint32_t unrecorded = 0;
    EXPECT_EQ(files.stopRecording(unrecorded), folder.file("temp.VNdat"));
    EXPECT_EQ(unrecorded, 0u);
    const auto notes = handled.notes();
    ASSERT_EQ(handled.count(test::Ev::FillDone), 1u);
    for (const auto& note : notes) EXPECT_EQ(note.thread, std::this_thread::get_id());
    // Every block appended before the stop is in the file, then the recording's trailer.
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(folder.file("temp.VNdat")), 0);
    EXPECT_EQ(recordingBlockCount(file.size().bytes), 40u);
    RecordingMetadata metadata;
    ASSERT_EQ(readTrailer(file, metadata), TrailerStatus::read);
    EXPECT_TRUE(metadata.started.has_value());
}

}  // namespace
}  // namespace kvx
