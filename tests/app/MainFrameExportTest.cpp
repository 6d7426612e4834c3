// "Exportálás…": the window's export writes the same bytes as kvx4100-cli
// export for the same span, and a failure is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameExport.h"
#include "app/widgets/MainFrameFiles.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "recording/FileCommands.h"
#include "support/TestRecording.h"
#include "support/widgets/EventWaits.h"
#include "tools/ExportCommand.h"
#include "WindowWithoutLogger.h"

namespace kvx {
namespace {

using cli::ExportFormat;

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MainFrameExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::writeTestRecording(input, 4, 40)); }  // 286.72 ms


    // The tool's export, run before the window holds the file.
    std::string toolExport(const std::string& name, std::optional<double> from, std::optional<double> to) {
        cli::ExportRequest request;
        request.input = input;
        request.output = folder.file(name);
        request.fromSeconds = from;
        request.toSeconds = to;
        EXPECT_EQ(cli::runExport(request), 0);
        return contents(request.output);
    }

    void openInWindow() {
        frame = &window.create();
        frame->resize(1280, 1024);
        frame->show();
        ASSERT_TRUE(test::waitFor([&] { return frame->graphWnd()->layout().plotWidth() > 0; }));
        ASSERT_TRUE(frame->files().commands().open(input));
        // The window has taken the file once its title names it (which also puts the view at its start).
        ASSERT_TRUE(test::waitFor([&] { return frame->windowTitle().endsWith(QString::fromStdString(input)); }));
    }

    // The window's export of `span` into `name`, the save dialog answered with it.
    std::string windowExport(ExportSpan span, const std::string& name) {
        prompts.answerNextFile(folder.file(name));
        EXPECT_TRUE(frame->exporter().exportAs(ExportChoice{ExportFormat::csv, span})) << testing::PrintToString(prompts.messageTexts());
        return contents(folder.file(name));
    }

    test::WindowWithoutLogger window{"window-export"};
    test::ScratchFolder& folder = window.folder;
    ScriptedPrompts& prompts = window.prompts;
    std::string input = folder.file("run.VNdat");
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameExportTest, WritesTheToolsBytesForTheWholeFileTheScreenAndTheCursors) {
    // The screen: 1 ms/div around 20 ms, so 15 ms to 25 ms. The cursors: a
    // quarter and a half of the plot's width into it.
    const std::string whole = toolExport("tool-whole.csv", {}, {});
    const std::string screen = toolExport("tool-screen.csv", 0.015, 0.025);
    openInWindow();
    GraphViewState& view = frame->graphModel().view();
    view.storeTimeBaseIndex(3);
    ASSERT_EQ(view.usPerDivision(), 1000u);
    view.timeTrack.setPosition(20'000);
    ASSERT_EQ(view.timeTrack.position(), 20'000u);
    const int width = frame->graphWnd()->layout().plotWidth();
    view.cursorAX = width / 2;  // B left of A: the span runs from the left one
    view.cursorBX = width / 4;
    const auto at = [&](int x) { return (15'000 + static_cast<std::uint64_t>(x) * 10'000 / width) / 1e6; };

    // Compared whole, without printing a difference of thousands of rows.
    EXPECT_TRUE(windowExport(ExportSpan::wholeFile, "window-whole.csv") == whole);
    EXPECT_TRUE(windowExport(ExportSpan::screen, "window-screen.csv") == screen);
    const std::string cursors = windowExport(ExportSpan::betweenCursors, "window-cursors.csv");
    window.frame.reset();  // the tool may open the file again
    EXPECT_TRUE(cursors == toolExport("tool-cursors.csv", at(width / 4), at(width / 2)));
    EXPECT_LT(cursors.size(), screen.size());
    EXPECT_TRUE(prompts.messageTexts().empty());
}

TEST_F(MainFrameExportTest, CursorsOnOneColumnAndACancelledFileDialogWriteNothing) {
    openInWindow();
    GraphViewState& view = frame->graphModel().view();
    view.cursorAX = view.cursorBX = 100;
    prompts.answerNextFile(folder.file("none.csv"));
    EXPECT_FALSE(frame->exporter().exportAs(ExportChoice{ExportFormat::csv, ExportSpan::betweenCursors}));
    EXPECT_EQ(prompts.messageTexts(),
              std::vector<std::string>{std::string(kExportFailedMessage) + "\r\nA két kurzor között nincs minta."});
    prompts.answerNextFile(std::nullopt);
    EXPECT_FALSE(frame->exporter().exportAs(ExportChoice{ExportFormat::sigrok, ExportSpan::wholeFile}));
    EXPECT_EQ(folder.entries(), 1u) << "the recording alone";
}

}  // namespace
}  // namespace kvx
