// The main window's file side over the simulated logger, with scripted message
// boxes and a settings store and home folder of the test's own: opening what is
// no recording and the question before the window closes.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameFiles.h"
#include "device/DeviceLink.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "recording/FileCommands.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingTrailer.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingMetadata.h"
#include "recording/TempFileSetting.h"
#include "recording/UnfinishedRecording.h"
#include "simulator/SimulatedBackend.h"
#include "SilencingBackend.h"
#include "support/ScriptedPrompts.h"
#include "support/NonRegularFiles.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::waitFor;

extern "C" char** environ;

// One window over its own simulated logger; the temporary file lies in the test's folder.
class Window {
public:
    explicit Window(const fs::path& folder) : temp((folder / "KVXTemp.VNdat").string()) {
        settings.setString(kTempFileNameValue, temp);
        auto silencing = std::make_unique<test::SilencingBackend>(std::make_unique<sim::SimulatedBackend>(logger));
        backend = silencing.get();
        FrameServices services;
        services.backend = std::move(silencing);
        services.prompts = &prompts;
        services.memory = &memory;
        services.settings = &settings;
        services.home = folder.string();
        LaunchOptions options;
        options.simulate = true;
        frame = std::make_unique<CMainFrame>(options, std::move(services));
        frame->show();
    }
    ~Window() {
        backend->silent = false;
        frame.reset();
    }

    void run(CommandId id) { frame->commandAction(id)->trigger(); }
    SampleStore& store() { return frame->sampleStore(); }
    // Records (or, without `record`, acquires) until `blocks` are held or written, then STOP unless `keepRunning`.
    void acquire(bool record, std::uint64_t blocks) {
        run(record ? cmd::kRecord : cmd::kStart);
        ASSERT_TRUE(frame->acquisitionRunning().load());
        ASSERT_EQ(store().isRecording(), record);
        ASSERT_TRUE(waitFor([&] { return store().totalAcquiredTime() >= blocks * logger::kPacketDurationUs; }));
    }
    bool enabled(CommandId id) {
        frame->updateCommandStates();
        return frame->commandAction(id)->isEnabled();
    }
    bool fileDialogShown() const {
        for (const auto& shown : prompts.shown())
            if (shown.kind == ScriptedPrompts::Shown::Kind::File) return true;
        return false;
    }

    std::string temp;
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    test::SilencingBackend* backend = nullptr;
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    MemorySettingsStore settings;
    std::unique_ptr<CMainFrame> frame;
};

class MainFrameFilesTest : public ::testing::Test {
protected:
    struct Folder {
        Folder() {
            std::string pattern = (fs::temp_directory_path() / "kvx-frame-files-XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
        const fs::path& path() const { return dir; }
        fs::path dir;
    } folder;

    std::string temp() const { return (folder.path() / "KVXTemp.VNdat").string(); }
    std::string marker() const { return recordingMarkerPath(temp()); }

    // A recording process killed with SIGKILL once `blocks` blocks are in the
    // temporary file; `whileItRecords` runs before the kill. Returns the whole
    // blocks it left.
    std::uint64_t leaveUnfinishedRecording(std::uint64_t blocks, const std::function<void()>& whileItRecords = {}) {
        int out[2];
        if (::pipe(out) != 0) return 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string count = std::to_string(blocks);
        std::string program = KVX_RECORDING_CHILD;
        std::string path = temp();
        char* argv[] = {program.data(), path.data(), const_cast<char*>(count.c_str()), nullptr};
        pid_t child = -1;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            ADD_FAILURE() << "cannot start " << program;
            return 0;
        }
        // Its line says the blocks are there; the limit only keeps a broken child from hanging the test.
        pollfd ready{out[0], POLLIN, 0};
        char line[16] = {};
        const bool recording = ::poll(&ready, 1, 30000) == 1 && ::read(out[0], line, sizeof line - 1) > 0 &&
                               std::string(line).starts_with("recording");
        if (recording && whileItRecords) whileItRecords();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(out[0]);
        EXPECT_TRUE(recording) << "the recording process did not record";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return (fs::file_size(temp()) - kRecordingHeaderBytes) / kRecordingBlockBytes;
    }
    std::string question(std::uint64_t blocks) const {
        return unfinishedRecordingQuestion(UnfinishedRecording{temp(), blocks});
    }
};

// "Megnyitás..." of a FIFO, a device, a socket or a directory: the open-failed
// message at once, nothing shown, the window as it was.
TEST_F(MainFrameFilesTest, OpeningWhatIsNoRegularFileSaysSoWithoutWaiting) {
    const std::vector<test::NonRegularFile> nonRegular = test::makeNonRegularFiles(folder.path());
    const test::FifoRelease release(folder.path());
    Window window(folder.path());
    for (const test::NonRegularFile& target : nonRegular) {
        SCOPED_TRACE(target.kind);
        window.prompts.clear();
        window.prompts.answerNextFile(target.path);
        window.run(cmd::kOpen);
        EXPECT_EQ(window.prompts.messageTexts(), std::vector<std::string>{std::string(kOpenFailedMessage)});
        EXPECT_FALSE(window.store().isFileShown());
        EXPECT_TRUE(window.frame->commandAction(cmd::kOpen)->isEnabled());
    }
    EXPECT_FALSE(release.released()) << "the open waited for a writer of the FIFO";
}

// Closing the window with data that would be lost asks first: unsaved data
// held after a STOP, and a recording that runs. Each answer, and each way the
// save after Yes can fail: the window stays open whenever the data were not saved.
TEST_F(MainFrameFilesTest, CloseQuestionKeepsTheWindowOpenUnlessTheDataAreSavedOrGivenUp) {
    enum class Save { none, cancelled, failed, saved };
    struct Case {
        const char* name;
        bool recording;
        PromptAnswer answer;
        Save save;              // what the save dialog after Yes gets
        bool stopFails = false;  // the logger takes no STOP
        bool closes;
        std::vector<std::string_view> afterQuestion;  // the messages that follow the question
    };
    const std::vector<Case> cases = {
        {"data, Cancel", false, PromptAnswer::Cancel, Save::none, false, false, {}},
        {"data, No", false, PromptAnswer::No, Save::none, false, true, {}},
        {"data, Yes, dialog cancelled", false, PromptAnswer::Yes, Save::cancelled, false, false, {}},
        {"data, Yes, save fails", false, PromptAnswer::Yes, Save::failed, false, false, {kSaveCreateFailedMessage}},
        {"data, Yes, saved", false, PromptAnswer::Yes, Save::saved, false, true, {kSavedMessage}},
        {"recording, Cancel", true, PromptAnswer::Cancel, Save::none, false, false, {}},
        {"recording, No", true, PromptAnswer::No, Save::none, false, true, {}},
        {"recording, Yes, dialog cancelled", true, PromptAnswer::Yes, Save::cancelled, false, false, {}},
        {"recording, Yes, move fails", true, PromptAnswer::Yes, Save::failed, false, false,
         {kRecordingSaveFailedMessage}},
        {"recording, Yes, saved", true, PromptAnswer::Yes, Save::saved, false, true, {kRecordingSavedMessage}},
        {"recording, Yes, STOP fails", true, PromptAnswer::Yes, Save::none, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path saved = folder.path() / (std::string(c.name) + ".VNdat");
        Window window(folder.path());
        MathChannel power;
        power.enabled = true;
        power.operation = MathOperation::Product;
        power.setName("P");
        window.frame->graphModel().setMathChannel(power);
        window.acquire(c.recording, 5);
        if (!c.recording) {
            window.run(cmd::kStop);
            ASSERT_TRUE(window.store().hasUnsavedData());
        }
        window.prompts.clear();
        window.prompts.answerNextMessage(c.answer);
        switch (c.save) {
            case Save::none: break;
            case Save::cancelled: window.prompts.answerNextFile(std::nullopt); break;
            case Save::failed: window.prompts.answerNextFile((folder.path() / "no such folder" / "x.VNdat").string()); break;
            case Save::saved: window.prompts.answerNextFile(saved.string()); break;
        }
        window.backend->silent = c.stopFails;

        EXPECT_EQ(window.frame->close(), c.closes);
        std::vector<std::string> expected{std::string(kCloseQuestion)};
        for (std::string_view text : c.afterQuestion) expected.emplace_back(text);
        EXPECT_EQ(window.prompts.messageTexts(), expected);
        EXPECT_EQ(window.fileDialogShown(), c.save != Save::none) << "a save dialog exactly when Yes can save";
        EXPECT_EQ(window.frame->isVisible(), !c.closes);
        EXPECT_EQ(fs::exists(saved), c.save == Save::saved);
        if (c.save == Save::saved) {
            // The window's save tells the trailer its screen, its start and the math channel.
            PosixRecordingFile file;
            ASSERT_EQ(file.openForReading(saved.string()), 0);
            RecordingMetadata metadata;
            ASSERT_EQ(readTrailer(file, metadata), TrailerStatus::read);
            ASSERT_TRUE(metadata.screen.has_value());
            EXPECT_GT(metadata.screen->usPerDivision, 0u);
            EXPECT_TRUE(metadata.started.has_value());
            EXPECT_EQ(metadata.math, power);
        }
        EXPECT_EQ(fs::exists(marker()), c.recording && !c.closes && window.store().isRecording());
        if (!c.closes) {
            // What was held is still there to be saved, or still being recorded.
            EXPECT_TRUE(c.recording && (c.answer == PromptAnswer::Cancel || c.stopFails)
                            ? window.store().isRecording()
                            : window.store().hasUnsavedData());
        }
    }
}

// The local time zone of a test (a POSIX rule, which needs no zone files),
// the process's own restored afterwards.
class LocalZone {
public:
    explicit LocalZone(const char* rule) {
        if (const char* old = std::getenv("TZ")) mOld = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (mOld) {
            ::setenv("TZ", mOld->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> mOld;
};

std::int32_t localOffsetAt(std::int64_t unixSeconds) {
    const auto moment = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&moment, &local);
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

RecordingMetadata trailerOf(const std::string& path) {
    PosixRecordingFile file;
    RecordingMetadata metadata;
    EXPECT_EQ(file.openForReading(path), 0) << path;
    EXPECT_EQ(readTrailer(file, metadata), TrailerStatus::read) << path;
    return metadata;
}

// START, STOP, Save: the trailer holds when the data began, as local time
// with its offset from UTC, beside the typed note. (A shown file saved again
// keeps its own start: TrailerCommandsTest; the window offers Save only for
// unsaved data.)
TEST_F(MainFrameFilesTest, SavedAcquisitionCarriesItsStart) {
    const LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const std::string first = (folder.path() / "first.VNdat").string();
    Window window(folder.path());

    const std::time_t before = std::time(nullptr);
    window.acquire(false, 5);
    window.run(cmd::kStop);
    window.prompts.answerNextFile(first);
    window.prompts.answerNextNote("Kovács, üresjárat");
    window.run(cmd::kSave);
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(window.prompts.messageTexts(), std::vector<std::string>{std::string(kSavedMessage)});
    window.run(cmd::kClose);  // the shown file lets go of its lock

    const RecordingMetadata metadata = trailerOf(first);
    ASSERT_TRUE(metadata.started.has_value());
    EXPECT_GE(metadata.started->unixSeconds, before);
    EXPECT_LE(metadata.started->unixSeconds, after);
    EXPECT_EQ(metadata.started->utcOffsetSeconds, localOffsetAt(metadata.started->unixSeconds));
    EXPECT_NE(metadata.started->utcOffsetSeconds, 0) << "the offset is the zone's, not UTC's";
    EXPECT_EQ(metadata.note, "Kovács, üresjárat");
}

// The window's Save writes the graph's math channel into the trailer, and
// Open gives it back to the graph in place of the user's current one.
TEST_F(MainFrameFilesTest, SaveWritesTheMathChannelAndOpenGivesItBack) {
    const std::string path = (folder.path() / "power.VNdat").string();
    Window window(folder.path());
    GraphModel& model = window.frame->graphModel();
    MathChannel power;
    power.enabled = true;
    power.operation = MathOperation::Product;
    power.setName("P");
    power.unitsPerDiv = 20.0;
    power.zeroDivisions = -0.75;
    model.setMathChannel(power);

    window.acquire(false, 5);
    window.run(cmd::kStop);
    window.prompts.answerNextFile(path);
    window.run(cmd::kSave);
    ASSERT_EQ(window.prompts.messageTexts(), std::vector<std::string>{std::string(kSavedMessage)});
    window.run(cmd::kClose);
    EXPECT_EQ(trailerOf(path).math, power);

    MathChannel other;
    other.enabled = true;
    other.operation = MathOperation::Absolute;
    model.setMathChannel(other);
    window.prompts.clear();
    window.prompts.answerNextFile(path);
    window.run(cmd::kOpen);
    EXPECT_TRUE(window.prompts.messageTexts().empty());
    EXPECT_TRUE(sameDefinition(model.mathChannel(), power)) << "its zero line placed on this window's plot";
}

// A recording whose program was killed: the next start offers it; Open shows
// it as an unsaved recording, and Save moves the whole file to the chosen
// path, after which nothing is offered any more. While the recording still
// runs (its file locked) nothing is offered.
TEST_F(MainFrameFilesTest, StartOffersARecordingLeftByAKilledProgramAndSaveKeepsItWhole) {
    const std::uint64_t blocks = leaveUnfinishedRecording(40, [&] {
        Window running(folder.path());
        running.frame->files().offerUnfinishedRecordingAtStart();
        EXPECT_TRUE(running.prompts.shown().empty()) << "a recording that runs was offered";
    });
    ASSERT_GE(blocks, 40u);
    const std::uintmax_t bytes = fs::file_size(temp());

    Window window(folder.path());
    window.prompts.answerNextMessage(PromptAnswer::Yes);  // Open
    window.frame->files().offerUnfinishedRecordingAtStart();
    const auto shown = window.prompts.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, question(blocks));
    EXPECT_EQ(shown[0].text, "Egy befejezetlen felvétel maradt meg (" + temp() + ", " + std::to_string(blocks) +
                                 " blokk). Megnyitja?");
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(shown[0].buttons, MessageButtons::OpenDiscardCancel);
    EXPECT_TRUE(window.store().isFileShown());
    EXPECT_EQ(window.store().openedFileName(), temp());
    EXPECT_TRUE(window.store().hasUnsavedData());
    EXPECT_EQ(window.store().totalAcquiredTime(), blocks * kRecordingBlockMicros);
    EXPECT_EQ(window.frame->graphWnd()->displayMode(), DisplayMode::TimeGraph);
    EXPECT_TRUE(window.enabled(cmd::kSave));

    const std::string saved = (folder.path() / "kept.VNdat").string();
    window.prompts.clear();
    window.prompts.answerNextFile(temp());  // the temporary file itself: refused, asked again
    window.prompts.answerNextFile(saved);
    window.run(cmd::kSave);
    EXPECT_EQ(window.prompts.messageTexts(),
              (std::vector<std::string>{std::string(kSaveOverTempFileMessage), std::string(kSavedMessage)}));
    EXPECT_EQ(fs::file_size(saved), bytes);
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_TRUE(window.store().isFileShown());
    EXPECT_EQ(window.store().openedFileName(), saved);
    EXPECT_FALSE(window.store().hasUnsavedData());
    EXPECT_EQ(window.store().totalAcquiredTime(), blocks * kRecordingBlockMicros);

    Window restarted(folder.path());
    restarted.frame->files().offerUnfinishedRecordingAtStart();
    EXPECT_TRUE(restarted.prompts.shown().empty());
}

// Cancel at start leaves the recording alone; before Record it is offered
// again, and Cancel there gives the Record up; Discard lets the Record go on
// over it. A recording that ends (here with its save dialog cancelled, so its
// blocks stay in the temporary file) is not offered.
TEST_F(MainFrameFilesTest, CancelLeavesTheUnfinishedRecordingAndDiscardLetsARecordGoOn) {
    const std::uint64_t blocks = leaveUnfinishedRecording(20);
    ASSERT_GE(blocks, 20u);
    const std::uintmax_t bytes = fs::file_size(temp());
    {
        Window window(folder.path());
        window.prompts.answerNextMessage(PromptAnswer::Cancel);
        window.frame->files().offerUnfinishedRecordingAtStart();
        EXPECT_EQ(window.prompts.messageTexts(), std::vector<std::string>{question(blocks)});
        EXPECT_FALSE(window.store().isFileShown());

        window.prompts.clear();
        window.prompts.answerNextMessage(PromptAnswer::Cancel);
        window.run(cmd::kRecord);
        EXPECT_EQ(window.prompts.messageTexts(), std::vector<std::string>{question(blocks)});
        EXPECT_FALSE(window.frame->acquisitionRunning().load());
        EXPECT_FALSE(window.store().isRecording());
        EXPECT_EQ(fs::file_size(temp()), bytes);
        EXPECT_TRUE(fs::exists(marker()));

        window.prompts.clear();
        window.prompts.answerNextMessage(PromptAnswer::No);  // Discard
        window.acquire(true, 5);
        EXPECT_EQ(window.prompts.messageTexts(), std::vector<std::string>{question(blocks)});
        EXPECT_TRUE(fs::exists(marker()));  // the new recording's
        window.prompts.answerNextFile(std::nullopt);
        window.run(cmd::kStop);
        EXPECT_FALSE(fs::exists(marker()));
        EXPECT_GT(fs::file_size(temp()), kRecordingHeaderBytes);
    }
    Window restarted(folder.path());
    restarted.frame->files().offerUnfinishedRecordingAtStart();
    EXPECT_TRUE(restarted.prompts.shown().empty());
}

// Open before Record shows the unfinished recording instead of recording; an
// acquisition that runs stops first.
TEST_F(MainFrameFilesTest, OpenBeforeRecordShowsTheUnfinishedRecordingInstead) {
    const std::uint64_t blocks = leaveUnfinishedRecording(10);
    Window window(folder.path());
    window.acquire(false, 2);
    window.prompts.clear();
    window.prompts.answerNextMessage(PromptAnswer::Yes);  // Open
    window.run(cmd::kRecord);
    EXPECT_EQ(window.prompts.messageTexts(), std::vector<std::string>{question(blocks)});
    EXPECT_FALSE(window.frame->acquisitionRunning().load());
    EXPECT_FALSE(window.store().isRecording());
    EXPECT_TRUE(window.store().isFileShown());
    EXPECT_EQ(window.store().openedFileName(), temp());
    EXPECT_TRUE(window.store().hasUnsavedData());
    EXPECT_EQ(window.store().totalAcquiredTime(), blocks * kRecordingBlockMicros);

    // No before the window closes gives it up: it is no longer offered, its bytes stay.
    window.prompts.clear();
    window.prompts.answerNextMessage(PromptAnswer::No);
    EXPECT_TRUE(window.frame->close());
    EXPECT_EQ(window.prompts.messageTexts(), std::vector<std::string>{std::string(kCloseQuestion)});
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_EQ(fs::file_size(temp()), kRecordingHeaderBytes + blocks * kRecordingBlockBytes);
}

}  // namespace
}  // namespace kvx
