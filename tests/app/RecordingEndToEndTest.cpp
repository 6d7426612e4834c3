// Recordings from the simulated logger's "sequence" signal through the real
// reader, converter and recording threads into real files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "acquisition/PacketRing.h"
#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/CommandIds.h"
#include "app/CommandRules.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "EndToEndProgram.h"
#include "graph/CGraphLayout.h"
#include "graph/ViewCommands.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "platform/Semaphore.h"
#include "recording/FileCommands.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingFormat.h"
#include "recording/TempFileSetting.h"
#include "SilencingBackend.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/Waveform.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/NonRegularFiles.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::uint64_t kRecordedUs = 200'000'000;  // 200 s of logger time
constexpr double kSpeedFactor = 10;                  // in 20 s
// The logger's FIFO here holds 5.9 s of data at the speed factor (the real one
// holds 4 packets, 2.9 ms at that speed), so a reader thread descheduled on a
// loaded machine catches up instead of losing packets: these tests check the
// recorder, not the scheduler.
constexpr std::size_t kDeepFifoPackets = 8192;

// Checks that the file's blocks continue the "sequence" of channel 1 without a
// gap or a repeat (each block's first reading follows the previous block's by
// the samples per channel of a block, modulo 509; its last reading lies that
// many minus one after its first); returns the block count (-1 when broken).
// Without `strict` (packets were lost before the store) only whole blocks are counted.
std::int64_t checkSequenceFile(const std::string& path, int channels, bool strict = true) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    const int perChannel = static_cast<int>(logger::kSamplesPerPacket) / channels;
    std::vector<std::uint8_t> block(kRecordingBlockBytes);
    std::fseek(f, kRecordingHeaderBytes, SEEK_SET);
    std::int64_t blocks = 0;
    int previous = -1;
    auto reading = [&](std::size_t k) { return (block[2 * k] | block[2 * k + 1] << 8) - 6144; };
    while (std::fread(block.data(), 1, block.size(), f) == block.size()) {
        const int first = reading(0);
        const int last = reading(logger::kSamplesPerPacket - static_cast<std::size_t>(channels));
        const bool follows = previous < 0 || first == (previous + perChannel) % 509;
        if ((strict && !follows) || last != (first + perChannel - 1) % 509) {
            std::fclose(f);
            ADD_FAILURE() << "block " << blocks << ": first " << first << " last " << last << " after " << previous;
            return -1;
        }
        previous = first;
        ++blocks;
    }
    std::fclose(f);
    return blocks;
}

class RecordingEndToEndTest : public ::testing::Test, public test::EndToEndProgram {
protected:
    RecordingEndToEndTest() : EndToEndProgram("kvx-rec-e2e", DisplayMode::StartPicture, false) {
        logger->setScenario(sim::Scenario::sequence());
        logger->setSpeedFactor(kSpeedFactor);
        logger->setFifoPackets(kDeepFifoPackets);
        controller.connect();
        // The readings pass the range unchanged at 0.2 V per division.
        for (ChannelView& view : model.view().channels) view.voltsPerDiv = 0.2;
        for (int k = 0; k < 8; ++k) model.decoderRanges().setRangeCode(k, logger::kRangeCode02V);
    }

    void useTempFile(const std::string& path) {
        auto key = settings.open();
        ASSERT_TRUE(key->writeString(kTempFileNameValue, path));
    }
    // Record until `us` of recording time are in the file (or the recording stops).
    void recordFor(std::uint64_t us, std::chrono::seconds limit) {
        droppedBefore = PacketRing::program().droppedPackets();
        ASSERT_TRUE(controller.start());
        commands.startRecording();
        ASSERT_TRUE(store.isRecording());
        test::waitUntil(
            [&] { return store.totalAcquiredTime() >= us || sink.count(test::Ev::RecordWriteFailed) != 0; }, limit);
    }

    std::uint64_t droppedBefore = 0;

    // Blocks lost before the store (the logger's FIFO, the packet ring) while the
    // recording runs are gaps no recording can fill. Checked before the stop:
    // the packets the logger discards from its FIFO when the stream stops come
    // after the recording's last block.
    void expectNothingLostUpstream() const {
        EXPECT_EQ(logger->packetsLost(), 0u) << "the logger's FIFO overflowed during the recording";
        EXPECT_EQ(PacketRing::program().droppedPackets(), droppedBefore) << "the packet ring overflowed";
    }
    bool upstreamLost() const {
        return logger->packetsLost() != 0 || PacketRing::program().droppedPackets() != droppedBefore;
    }
};

TEST_F(RecordingEndToEndTest, TwoHundredSecondsLandInTheFileWithEveryBlockInOrder) {
    const std::string temp = (folder / "KVXTemp.VNdat").string();
    const std::string saved = (folder / "saved.VNdat").string();
    useTempFile(temp);
    recordFor(kRecordedUs, 60s);
    ASSERT_GE(store.totalAcquiredTime(), kRecordedUs);
    expectNothingLostUpstream();
    prompts.answerNextFile(saved);
    prompts.answerNextNote("Próbaút, 200 s");
    ASSERT_TRUE(controller.stop());

    const std::int64_t blocks = checkSequenceFile(saved, 8);
    // The whole blocks, then the recording's trailer with its start.
    EXPECT_EQ(recordingBlockCount(fs::file_size(saved)), static_cast<std::uint64_t>(blocks));
    EXPECT_EQ(files.shownTrailer(), TrailerStatus::read);
    EXPECT_TRUE(files.shownMetadata().started.has_value());
    EXPECT_EQ(files.shownMetadata().note, "Próbaút, 200 s");  // typed in the save dialog after the trailer was written
    EXPECT_GT(blocks, static_cast<std::int64_t>(kRingSlots));  // more than the ring holds
    EXPECT_GE(static_cast<std::uint64_t>(blocks) * kRecordingBlockMicros, kRecordedUs);
    EXPECT_FALSE(fs::exists(temp));  // moved
    // The saved file is shown, its whole length on the time track.
    EXPECT_TRUE(store.isFileShown());
    EXPECT_EQ(store.openedFileName(), saved);
    EXPECT_EQ(store.totalAcquiredTime(), static_cast<std::uint64_t>(blocks) * kRecordingBlockMicros);
    EXPECT_EQ(store.heldBlocks(), kRingMaxHeld);
    EXPECT_FALSE(store.hasUnsavedData());
    const auto texts = prompts.messageTexts();
    EXPECT_EQ(texts, std::vector<std::string>{std::string(kRecordingSavedMessage)});
}

TEST_F(RecordingEndToEndTest, CancelledSaveLeavesTheWholeRecordingInTheTemporaryFile) {
    const std::string temp = (folder / "KVXTemp.VNdat").string();
    useTempFile(temp);
    recordFor(kRecordedUs, 60s);
    ASSERT_GE(store.totalAcquiredTime(), kRecordedUs);
    expectNothingLostUpstream();
    prompts.answerNextFile(std::nullopt);
    ASSERT_TRUE(controller.stop());
    const std::int64_t blocks = checkSequenceFile(temp, 8);
    EXPECT_GE(static_cast<std::uint64_t>(blocks) * kRecordingBlockMicros, kRecordedUs);
    EXPECT_EQ(store.totalAcquiredTime(), kRingTimeLimitUs);
    EXPECT_TRUE(store.hasUnsavedData());
    EXPECT_FALSE(store.isFileShown());
    EXPECT_FALSE(store.isRecording());
}

TEST_F(RecordingEndToEndTest, SaveTargetMayNotBeTheTemporaryFile) {
    const std::string temp = (folder / "KVXTemp.VNdat").string();
    const std::string saved = (folder / "other.VNdat").string();
    useTempFile(temp);
    recordFor(2'000'000, 20s);
    prompts.answerNextFile(temp);  // refused, asked again
    prompts.answerNextFile(saved);
    ASSERT_TRUE(controller.stop());
    const auto texts = prompts.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kSaveOverTempFileMessage);
    EXPECT_EQ(texts[1], kRecordingSavedMessage);
    EXPECT_GT(checkSequenceFile(saved, 8, !upstreamLost()), 0);
    EXPECT_EQ(store.openedFileName(), saved);
}

// A target another program holds (its own open file, locked) is neither
// replaced by the end of a recording nor written by Save: each says it cannot
// create the file, and the other program's file keeps its bytes and its inode.
TEST_F(RecordingEndToEndTest, SaveTargetAnotherProgramHoldsIsNeitherReplacedNorWritten) {
    const std::string temp = (folder / "KVXTemp.VNdat").string();
    const std::string held = (folder / "held.VNdat").string();
    const std::string saved = (folder / "saved.VNdat").string();
    const std::string theirs = "another program's data";
    std::FILE* out = std::fopen(held.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(theirs.c_str(), out);
    std::fclose(out);
    const int other = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);  // a description of its own, as another process has
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    struct stat before {};
    ASSERT_EQ(::stat(held.c_str(), &before), 0);
    const auto unchanged = [&] {
        struct stat now {};
        std::ifstream in(held, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ::stat(held.c_str(), &now) == 0 && now.st_ino == before.st_ino && bytes == theirs;
    };

    useTempFile(temp);
    recordFor(1'000'000, 20s);
    prompts.answerNextFile(held);  // refused, asked again
    prompts.answerNextFile(saved);
    ASSERT_TRUE(controller.stop());
    EXPECT_EQ(prompts.messageTexts(), (std::vector<std::string>{std::string(kSaveCreateFailedMessage),
                                                                std::string(kRecordingSavedMessage)}));
    EXPECT_TRUE(unchanged());
    EXPECT_GT(checkSequenceFile(saved, 8, !upstreamLost()), 0);

    commands.close();
    ASSERT_TRUE(controller.start());
    test::waitUntil([&] { return store.totalAcquiredTime() != 0; }, 20s);
    ASSERT_TRUE(controller.stop());
    prompts.clear();
    prompts.answerNextFile(held);
    EXPECT_TRUE(commands.saveMemoryAs().empty());
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kSaveCreateFailedMessage)});
    EXPECT_TRUE(store.hasUnsavedData());
    EXPECT_TRUE(unchanged());
    ::close(other);
}

// A save onto a FIFO, a socket or a directory is refused with the create
// message and asked again, at once: the probe of the target does not wait for
// a writer of the FIFO. (A device stays out: as root a rename would replace it.)
TEST_F(RecordingEndToEndTest, SaveTargetThatIsNoRegularFileIsRefusedAtOnce) {
    const std::string temp = (folder / "KVXTemp.VNdat").string();
    const std::string saved = (folder / "other.VNdat").string();
    useTempFile(temp);
    std::vector<test::NonRegularFile> nonRegular = test::makeNonRegularFiles(folder);
    std::erase_if(nonRegular, [](const test::NonRegularFile& s) { return std::string(s.kind) == "device"; });
    const test::FifoRelease release(folder);
    recordFor(1'000'000, 20s);
    for (const test::NonRegularFile& target : nonRegular) prompts.answerNextFile(target.path);
    prompts.answerNextFile(saved);
    ASSERT_TRUE(controller.stop());
    EXPECT_FALSE(release.released()) << "the save waited for a writer of the FIFO";
    std::vector<std::string> expected(nonRegular.size(), std::string(kSaveCreateFailedMessage));
    expected.push_back(std::string(kRecordingSavedMessage));
    EXPECT_EQ(prompts.messageTexts(), expected);
    EXPECT_TRUE(fs::is_fifo(nonRegular[0].path));
    EXPECT_TRUE(fs::is_directory(nonRegular[2].path));
    EXPECT_EQ(store.openedFileName(), saved);

    // Save of the memory onto each kind (the device too: it is never truncated).
    commands.close();
    ASSERT_TRUE(controller.start());
    test::waitUntil([&] { return store.totalAcquiredTime() != 0; }, 20s);
    ASSERT_TRUE(controller.stop());
    ASSERT_TRUE(store.hasUnsavedData());
    fs::create_directory(folder / "again");
    for (const test::NonRegularFile& target : test::makeNonRegularFiles(folder / "again")) {
        SCOPED_TRACE(target.kind);
        prompts.clear();
        prompts.answerNextFile(target.path);
        EXPECT_TRUE(commands.saveMemoryAs().empty());
        EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kSaveCreateFailedMessage)});
        EXPECT_TRUE(store.hasUnsavedData());
    }
}

// Yes to "save first?" before a channel mode (asked by the mode command and by
// connect) saves, then the command goes on: no file is left shown over the
// cleared memory, and START is there again.
TEST_F(RecordingEndToEndTest, YesBeforeAModeChangeSavesThenGoesOnWithNoFileShown) {
    struct Case {
        const char* command;
        int channels;
    };
    for (const Case c : {Case{"mode 2", 2}, Case{"connect", 8}}) {
        SCOPED_TRACE(c.command);
        if (!link.isConnected()) controller.connect();
        ASSERT_TRUE(store.setChannelCount(8) && protocol.setChannelMode(8));
        ASSERT_TRUE(controller.start());
        test::waitUntil([&] { return store.totalAcquiredTime() >= 500'000; }, 20s);
        ASSERT_TRUE(controller.stop());
        ASSERT_TRUE(store.hasUnsavedData());
        const std::string saved = (folder / (std::string("before-") + c.command + ".VNdat")).string();
        prompts.clear();
        prompts.answerNextMessage(PromptAnswer::Yes);
        prompts.answerNextFile(saved);
        if (c.channels == 8) {
            controller.disconnect();
            controller.connect();
        } else {
            controller.channelMode(c.channels);
        }
        EXPECT_EQ(prompts.messageTexts(),
                  (std::vector<std::string>{std::string(kModeChangeQuestion), std::string(kSavedMessage)}));
        EXPECT_GT(checkSequenceFile(saved, 8, false), 0);
        EXPECT_FALSE(store.isFileShown());
        EXPECT_TRUE(store.openedFileName().empty());
        EXPECT_EQ(store.channelCount(), c.channels);
        EXPECT_EQ(logger->channelCount(), c.channels);
        EXPECT_EQ(store.totalAcquiredTime(), 0u);
        EXPECT_FALSE(store.hasUnsavedData());
        EXPECT_TRUE(commandRule(cmd::kStart, controller.context()).enabled);
    }
}

TEST_F(RecordingEndToEndTest, UnplugDuringARecordingGivesOneDataMessageAndAValidFile) {
    const std::string temp = (folder / "KVXTemp.VNdat").string();
    const std::string saved = (folder / "unplugged.VNdat").string();
    useTempFile(temp);
    recordFor(3'000'000, 20s);
    logger->unplug();
    ASSERT_TRUE(sink.waitFor(test::Ev::ConnectionLost, 1, 5000));
    prompts.answerNextFile(saved);
    for (const auto& note : sink.notes())
        if (note.event == test::Ev::ConnectionLost) controller.onConnectionLost(static_cast<LinkPipe>(note.value));
    std::size_t dataMessages = 0;
    for (const auto& text : prompts.messageTexts()) dataMessages += text == kConnectionLostDataMessage;
    EXPECT_EQ(dataMessages, 1u);
    const auto shown = prompts.shown();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& s) {
        return s.kind == ScriptedPrompts::Shown::Kind::File && s.file.mode == FileDialogRequest::Mode::Save;
    }));
    const std::int64_t blocks = checkSequenceFile(saved, 8, !upstreamLost());
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(recordingBlockCount(fs::file_size(saved)), static_cast<std::uint64_t>(blocks));
    EXPECT_EQ(files.shownTrailer(), TrailerStatus::read);
    EXPECT_TRUE(store.isFileShown());
}

// A real full disk: the temporary file on a small tmpfs (mounting needs root).
TEST_F(RecordingEndToEndTest, FullDiskStopsTheRecordingWithItsMessageAndKeepsAFileThatOpens) {
    const fs::path mountPoint = folder / "small";
    fs::create_directories(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{mountPoint};
    const std::string temp = (mountPoint / "KVXTemp.VNdat").string();
    const std::string saved = (folder / "full.VNdat").string();  // another file system: copied
    useTempFile(temp);
    recordFor(60'000'000, 30s);
    ASSERT_TRUE(sink.waitFor(test::Ev::RecordWriteFailed, 1, 5000));
    EXPECT_EQ(sink.count(test::Ev::RecordWriteFailed), 1u);
    EXPECT_EQ(sink.count(test::Ev::RecordWriteFailed, kCauseDiskFull), 1u);
    const std::uint64_t before = fs::file_size(temp);
    std::this_thread::sleep_for(200ms);  // no retry: the file stays as it is
    EXPECT_EQ(fs::file_size(temp), before);
    EXPECT_EQ(sink.count(test::Ev::RecordWriteFailed), 1u);

    prompts.clear();
    prompts.answerNextFile(saved);
    controller.onRecordWriteFailed(kCauseDiskFull);  // as the main window handles it
    EXPECT_FALSE(running.load());
    const auto texts = prompts.messageTexts();
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Fájl művelet hiba!\r\nMegtelt a lemez!");
    EXPECT_EQ(prompts.shown()[0].icon, MessageIcon::None);
    const std::int64_t blocks = checkSequenceFile(saved, 8, !upstreamLost());
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(static_cast<std::uint64_t>(blocks), (before - kRecordingHeaderBytes) / kRecordingBlockBytes);
    // Every whole block stays; the trailer follows them only where it found room, whole.
    const std::uint64_t savedBytes = fs::file_size(saved);
    EXPECT_EQ(recordingBlockCount(savedBytes), static_cast<std::uint64_t>(blocks));
    EXPECT_EQ(files.shownTrailer(), savedBytes == before ? TrailerStatus::none : TrailerStatus::read);
    EXPECT_TRUE(store.isFileShown());  // it opened
    EXPECT_EQ(store.totalAcquiredTime(), static_cast<std::uint64_t>(blocks) * kRecordingBlockMicros);
}

// Record while an acquisition runs: the recording starts from an empty memory,
// so the total and the time track stand for the recorded blocks alone, not for
// the acquisition before Record as well.
TEST_F(RecordingEndToEndTest, RecordDuringAnAcquisitionCountsOnlyTheRecordedTime) {
    useTempFile((folder / "KVXTemp.VNdat").string());
    ASSERT_TRUE(controller.start());
    constexpr std::uint64_t kBeforeRecordUs = 1'000'000;
    ASSERT_TRUE(test::waitUntil([&] { return store.totalAcquiredTime() >= kBeforeRecordUs; }, 20s));

    commands.startRecording();
    ASSERT_TRUE(store.isRecording());
    const RecordThreadParams& recorder = store.recordThreadParams();
    ASSERT_TRUE(test::waitUntil([&] { return recorder.written.load() >= 20; }, 20s));
    {
        // The recording thread adds its blocks and their time under the buffer lock.
        SemaphoreGuard lock(store.bufferLock(), 5000);
        ASSERT_TRUE(lock.held());
        const std::uint64_t recorded = recorder.written.load() * kRecordingBlockMicros;
        EXPECT_EQ(store.totalAcquiredTime(), recorded);
        model.followData();
        const CTimeTrack::Snapshot track = model.view().timeTrack.snapshot();
        EXPECT_EQ(track.dataExtent, recorded);
        EXPECT_EQ(track.axisLength, recorded);
    }
    prompts.answerNextFile(std::nullopt);
    ASSERT_TRUE(controller.stop());
}

}  // namespace
}  // namespace kvx
