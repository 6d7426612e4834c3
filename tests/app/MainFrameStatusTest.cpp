// The status bar's state line through the real window over the simulated
// logger: no logger, ready, acquiring, recording (red, its time, size and file
// counting up), and the saved file shown with its length.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QStatusBar>

#include <filesystem>
#include <memory>

#include "acquisition/SampleStore.h"
#include "app/StatusLine.h"
#include "app/widgets/CMainFrame.h"
#include "device/DeviceLink.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "recording/TempFileSetting.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::waitFor;

class MainFrameStatusTest : public ::testing::Test {
protected:
    MainFrameStatusTest() {
        folder = fs::temp_directory_path() / ("kvx-status-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        settings.setString(kTempFileNameValue, (folder / "KVXTemp.VNdat").string());
        logger->unplug();
        FrameServices services;
        services.backend = std::make_unique<sim::SimulatedBackend>(logger);
        services.prompts = &prompts;
        services.memory = &memory;
        services.settings = &settings;
        services.home = folder.string();
        LaunchOptions options;
        options.simulate = true;
        frame = std::make_unique<CMainFrame>(options, std::move(services));
        frame->resize(1000, 700);
        frame->show();
    }
    ~MainFrameStatusTest() override {
        frame.reset();
        fs::remove_all(folder);
    }

    QString line() {
        frame->updateCommandStates();
        return frame->statusPane(CMainFrame::kMessagePane)->text();
    }
    bool red() { return frame->statusPane(CMainFrame::kMessagePane)->styleSheet().contains(QStringLiteral("color")); }
    void shot(const char* name) {
        const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
        if (!dir.isEmpty()) frame->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
    }
    void run(CommandId id) { frame->commandAction(id)->trigger(); }

    fs::path folder;
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    MemorySettingsStore settings;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameStatusTest, TellsEachStateOfTheWindow) {
    const QString noLogger = QString::fromUtf8(kStatusNoLogger.data(), static_cast<qsizetype>(kStatusNoLogger.size()));
    EXPECT_EQ(line(), noLogger);
    EXPECT_FALSE(red());
    EXPECT_EQ(frame->graphWnd()->startPictureNote(), noLogger);
    ASSERT_TRUE(waitFor([&] { return frame->graphWnd()->shownStartPicture() >= 0; }));
    shot("status-no-logger.png");

    logger->replug();
    ASSERT_TRUE(waitFor([&] { return frame->deviceLink().isConnected(); }));
    EXPECT_EQ(line(), QStringLiteral("Kész"));
    EXPECT_EQ(frame->graphWnd()->startPictureNote(), QString());

    run(cmd::kStart);
    ASSERT_TRUE(frame->acquisitionRunning().load());
    EXPECT_EQ(line(), QStringLiteral("Mérés fut"));
    run(cmd::kStop);
    ASSERT_TRUE(waitFor([&] { return !frame->acquisitionRunning().load(); }));
    prompts.answerNextMessage(PromptAnswer::No);  // the held data need not be saved

    run(cmd::kRecord);
    ASSERT_TRUE(frame->sampleStore().isRecording());
    EXPECT_TRUE(line().startsWith(QStringLiteral("REC 00:00:00 · "))) << line().toStdString();
    EXPECT_TRUE(line().endsWith(QStringLiteral(" MB · KVXTemp.VNdat"))) << line().toStdString();
    EXPECT_TRUE(red());
    // The time and the size count up as the file grows.
    ASSERT_TRUE(waitFor([&] { return line().startsWith(QStringLiteral("REC 00:00:01 · ")); }, 20000)) << line().toStdString();
    EXPECT_FALSE(line().contains(QStringLiteral(" 0,0 MB"))) << line().toStdString();
    shot("status-recording.png");

    const fs::path saved = folder / "mérés.VNdat";
    prompts.answerNextFile(saved.string());
    run(cmd::kStop);
    ASSERT_TRUE(waitFor([&] { return frame->sampleStore().isFileShown(); }));
    EXPECT_TRUE(line().startsWith(QStringLiteral("mérés.VNdat · 00:00:0"))) << line().toStdString();
    EXPECT_FALSE(red());
}

}  // namespace
}  // namespace kvx
