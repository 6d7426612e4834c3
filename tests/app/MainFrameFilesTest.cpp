// The main window's file side over the simulated logger, with scripted message
// boxes and a settings store and home folder of the test's own: opening what is
// no recording and the question before the window closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameFiles.h"
#include "device/DeviceLink.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "recording/FileCommands.h"
#include "recording/TempFileSetting.h"
#include "simulator/SimulatedBackend.h"
#include "SilencingBackend.h"
#include "support/ScriptedPrompts.h"
#include "support/SpecialFiles.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::waitFor;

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
};

// "Megnyitás..." of a FIFO, a device, a socket or a directory: the open-failed
// message at once, nothing shown, the window as it was.
TEST_F(MainFrameFilesTest, OpeningWhatIsNoRegularFileSaysSoWithoutWaiting) {
    const std::vector<test::SpecialFile> specials = test::makeSpecialFiles(folder.path());
    const test::FifoRelease release(folder.path());
    Window window(folder.path());
    for (const test::SpecialFile& special : specials) {
        SCOPED_TRACE(special.kind);
        window.prompts.clear();
        window.prompts.answerNextFile(special.path);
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
        if (!c.closes) {
            // What was held is still there to be saved, or still being recorded.
            EXPECT_TRUE(c.recording && (c.answer == PromptAnswer::Cancel || c.stopFails)
                            ? window.store().isRecording()
                            : window.store().hasUnsavedData());
        }
    }
}

}  // namespace
}  // namespace kvx
