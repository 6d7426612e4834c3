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

}  // namespace
}  // namespace kvx
