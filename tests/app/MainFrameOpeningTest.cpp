// Recordings reaching the window besides the Open dialog: the command line, a
// drop and the recent files, each through the Open command's path.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameOpening.h"
#include "platform/MemorySettingsStore.h"
#include "recording/FileCommands.h"
#include "support/TestRecording.h"
#include "support/widgets/EventWaits.h"
#include "WindowWithoutLogger.h"

namespace kvx {
namespace {

using test::waitFor;

// Two small recordings are written before each test, but the window is left to the test, because
// launch options and stored settings have to be in place before it is built. Tests then wait on
// the sample store, the title or the prompts, as an opening may finish only once the event loop
// has run.
class MainFrameOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The channel counts differ, 4 here and 2 in the other file, so a test can tell from the
        // store which recording was loaded.
        ASSERT_TRUE(test::writeTestRecording(path("a.VNdat"), 4, 3));
        ASSERT_TRUE(test::writeTestRecording(path("b.VNdat"), 2, 2));
    }

    std::string path(const char* name) const { return folder.file(name); }

    void create(LaunchOptions options = {}) { frame = &window.create(std::move(options)); }

    bool shown(const std::string& file) {
        return frame->sampleStore().isFileShown() && frame->sampleStore().openedFileName() == file;
    }

    // Sends a drag of `files` onto the window, then the drop when it was accepted.
    bool dragAndDrop(const std::vector<std::string>& files) {
        // Both events keep just a pointer to this data, so it has to outlive the two sendEvent
        // calls.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
        data.setUrls(urls);
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &enter);
        // Qt delivers a drop only to a target that accepted the drag, so a refused enter ends the
        // simulation here. False therefore means refused at either stage.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &drop);
        return drop.isAccepted();
    }

    QMenu* recentMenu() const { return frame->findChild<QMenu*>(QStringLiteral("recentFilesMenu")); }
    // The submenu's items as it shows them, "|" between them.
    std::string recentItems() const {
        QMenu* menu = recentMenu();
        // The menu isn't really opened here, so the signal is emitted by hand to let the window
        // bring the entries up to date before they are read.
        emit menu->aboutToShow();
        QStringList texts;
        for (const QAction* action : menu->actions()) texts << action->text();
        return texts.join('|').toStdString();
    }
    // The title names the shown file once the window has taken the change.
    bool titleNames(const std::string& file) const {
        return frame->windowTitle().endsWith(QString::fromStdString(" - " + file));
    }

    test::WindowWithoutLogger window{"opening"};
    test::ScratchFolder& folder = window.folder;
    ScriptedPrompts& prompts = window.prompts;
    MemorySettingsStore& settings = window.settings;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameOpeningTest, TheCommandLinesFileOpensAndFurtherOnesAreRefused) {
    LaunchOptions options;
    options.openPath = path("a.VNdat");
    // Neither refused path is opened, and c.VNdat isn't even written by the fixture; both still
    // have to appear in the message, one per line in the order given.
    options.refusedPaths = {path("b.VNdat"), path("c.VNdat")};
    create(options);
    ASSERT_TRUE(waitFor([&] { return shown(path("a.VNdat")) && titleNames(path("a.VNdat")); }));
    EXPECT_EQ(frame->sampleStore().channelCount(), 4);
    ASSERT_TRUE(waitFor([&] { return !prompts.messageTexts().empty(); }));
    EXPECT_EQ(prompts.messageTexts(),
              std::vector<std::string>{std::string(kOneFileAtATimeMessage) + "\r\n" + path("b.VNdat") + "\r\n" +
                                       path("c.VNdat")});
    // Just the opened file enters the recent list; the refused ones leave no trace there.
    EXPECT_EQ(frame->opening().recentFiles().paths(), std::vector<std::string>{path("a.VNdat")});
}

TEST_F(MainFrameOpeningTest, ACommandLineFileThatIsNoRecordingGetsTheOpenMessage) {
    std::filesystem::resize_file(path("b.VNdat"), 100);  // shorter than a header
    LaunchOptions options;
    options.openPath = path("b.VNdat");
    create(options);
    ASSERT_TRUE(waitFor([&] { return !prompts.messageTexts().empty(); }));
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kOpenFailedMessage)});
    EXPECT_FALSE(frame->sampleStore().isFileShown());
    // A file that failed to open must not be remembered as recent.
    EXPECT_TRUE(frame->opening().recentFiles().paths().empty());
}

TEST_F(MainFrameOpeningTest, ADroppedFileOpensWhileOpenIsAllowed) {
    create();
    EXPECT_FALSE(dragAndDrop({}));
    ASSERT_TRUE(dragAndDrop({path("b.VNdat")}));
    ASSERT_TRUE(waitFor([&] { return shown(path("b.VNdat")); }));
    EXPECT_TRUE(prompts.messageTexts().empty());
    // A file is shown: Open is not allowed, and neither is a drop.
    EXPECT_FALSE(dragAndDrop({path("a.VNdat")}));
    frame->executeCommand(cmd::kClose);
    // With two files dropped the drop is still accepted: the first opens, and the second is named
    // in the message, as on the command line.
    ASSERT_TRUE(dragAndDrop({path("a.VNdat"), path("b.VNdat")}));
    ASSERT_TRUE(waitFor([&] { return shown(path("a.VNdat")); }));
    ASSERT_TRUE(waitFor([&] { return !prompts.messageTexts().empty(); }));
    EXPECT_EQ(prompts.messageTexts(),
              std::vector<std::string>{std::string(kOneFileAtATimeMessage) + "\r\n" + path("b.VNdat")});
}

TEST_F(MainFrameOpeningTest, RecentFilesOpenFromTheMenuAndAGoneOneLeavesIt) {
    // Stored before the window is created so that the list starts with this entry. No such file is
    // written, which makes it the one that fails later.
    settings.setString("RecentFile1", path("gone.VNdat"));
    create();
    ASSERT_NE(recentMenu(), nullptr);
    EXPECT_EQ(recentMenu()->title(), QStringLiteral("Legutóbbi fájlok"));
    // The newest goes to the front: b and then a, ahead of the stored entry, gives a, b, gone.
    frame->opening().fileShown(path("b.VNdat"));  // as a shown file does
    frame->opening().fileShown(path("a.VNdat"));
    EXPECT_EQ(recentItems(), "&1 a.VNdat|&2 b.VNdat|&3 gone.VNdat");

    // Index 1 is the second entry, b. Opening it moves it to the front without a duplicate, so a,
    // b, gone becomes b, a, gone. The store is checked without a wait, so the file has to be shown
    // by the time trigger returns.
    recentMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(shown(path("b.VNdat")));
    ASSERT_TRUE(waitFor([&] { return titleNames(path("b.VNdat")); }));
    EXPECT_EQ(recentItems(), "&1 b.VNdat|&2 a.VNdat|&3 gone.VNdat");
    // While a file is shown the entries are off, as Open is.
    for (const QAction* action : recentMenu()->actions()) EXPECT_FALSE(action->isEnabled());

    frame->executeCommand(cmd::kClose);
    // Called for its signal, not its result: the entries were switched off while a file was shown
    // and need refreshing after the close before one is triggered.
    recentItems();
    // Index 2 is the missing file. Its failed opening gives the usual message and drops it from
    // the list, leaving b and a.
    recentMenu()->actions().at(2)->trigger();
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kOpenFailedMessage)});
    EXPECT_EQ(recentItems(), "&1 b.VNdat|&2 a.VNdat");
    // Two entries remain, so the third slot must hold no path; a stale one would bring the missing
    // file back in the next window built over these settings.
    EXPECT_EQ(settings.value("RecentFile3").text, "");
}

}  // namespace
}  // namespace kvx
