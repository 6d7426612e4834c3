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
#include "recording/TempFileSetting.h"
#include "WindowWithoutLogger.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::waitFor;

// Takes one window through its states and compares the status bar's message pane at each: no
// logger, ready, acquiring, recording, saved file shown. The steps build on each other, so their
// order matters: the logger is plugged in before the start, and the acquisition has ended before
// the recording begins. The line helper refreshes the pane before reading it, and the prompts get
// their answers before the command that asks.
class MainFrameStatusTest : public ::testing::Test {
protected:
    MainFrameStatusTest() {
        // Puts the recording's temporary file into the test's own folder, and fixes the name that
        // the recording line must end with.
        window.settings.setString(kTempFileNameValue, window.folder.file("KVXTemp.VNdat"));
        LaunchOptions options;
        options.simulate = true;
        window.create(std::move(options));
        window.frame->resize(1000, 700);
        window.frame->show();
    }

    QString line() {
        // Without this refresh the pane would show the state of the last periodic update, which
        // may be older than the command just run.
        window.frame->updateCommandStates();
        return window.frame->statusPane(CMainFrame::kMessagePane)->text();
    }
    // Looks only for a colour in the style sheet, not for which one; outside a recording there
    // must be none.
    bool red() { return window.frame->statusPane(CMainFrame::kMessagePane)->styleSheet().contains(QStringLiteral("color")); }
    void shot(const char* name) {
        const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
        if (!dir.isEmpty()) window.frame->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
    }
    void run(CommandId id) { window.frame->commandAction(id)->trigger(); }

    test::WindowWithoutLogger window{"status"};
};

TEST_F(MainFrameStatusTest, TellsEachStateOfTheWindow) {
    // Built from pointer and length, so it does not depend on a terminating zero.
    const QString noLogger = QString::fromUtf8(kStatusNoLogger.data(), static_cast<qsizetype>(kStatusNoLogger.size()));
    EXPECT_EQ(line(), noLogger);
    EXPECT_FALSE(red());
    EXPECT_EQ(window.frame->graphWnd()->startPictureNote(), noLogger);
    ASSERT_TRUE(waitFor([&] { return window.frame->graphWnd()->shownStartPicture() >= 0; }));
    shot("status-no-logger.png");

    // From here on the logger is attached; the later commands need the connection that the next
    // line waits for.
    window.logger->replug();
    ASSERT_TRUE(waitFor([&] { return window.frame->deviceLink().isConnected(); }));
    EXPECT_EQ(line(), QStringLiteral("Kész"));
    EXPECT_EQ(window.frame->graphWnd()->startPictureNote(), QString());

    run(cmd::kStart);
    ASSERT_TRUE(window.frame->acquisitionRunning().load());
    EXPECT_EQ(line(), QStringLiteral("Mérés fut"));
    run(cmd::kStop);
    ASSERT_TRUE(waitFor([&] { return !window.frame->acquisitionRunning().load(); }));
    // Queued ahead of the record command, which may ask about the data left from the first run.
    window.prompts.answerNextMessage(PromptAnswer::No);  // the held data need not be saved

    run(cmd::kRecord);
    ASSERT_TRUE(window.frame->sampleStore().isRecording());
    EXPECT_TRUE(line().startsWith(QStringLiteral("REC 00:00:00 · "))) << line().toStdString();
    EXPECT_TRUE(line().endsWith(QStringLiteral(" MB · KVXTemp.VNdat"))) << line().toStdString();
    EXPECT_TRUE(red());
    // The time and the size count up as the file grows.
    ASSERT_TRUE(waitFor([&] { return line().startsWith(QStringLiteral("REC 00:00:01 · ")); }, 20000)) << line().toStdString();
    // The size has one decimal after a comma, so this fails while the file still rounds to
    // nothing.
    EXPECT_FALSE(line().contains(QStringLiteral(" 0,0 MB"))) << line().toStdString();
    shot("status-recording.png");

    const fs::path saved = window.folder.path() / "mérés.VNdat";
    // The stop command asks for the file name, so the answer has to be ready before it.
    window.prompts.answerNextFile(saved.string());
    run(cmd::kStop);
    ASSERT_TRUE(waitFor([&] { return window.frame->sampleStore().isFileShown(); }));
    // The last digit is left open: any length under ten seconds passes.
    EXPECT_TRUE(line().startsWith(QStringLiteral("mérés.VNdat · 00:00:0"))) << line().toStdString();
    EXPECT_FALSE(red());
}

}  // namespace
}  // namespace kvx
