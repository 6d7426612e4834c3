// The graph pane out of the window: its picture at the screen's resolution as
// PNG and SVG, and a PDF page with the header line.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameGraphOutput.h"
#include "app/widgets/MainFrameFiles.h"
#include "graph/widgets/CGraphWnd.h"
#include "recording/FileCommands.h"
#include "support/TestRecording.h"
#include "support/widgets/EventWaits.h"
#include "WindowWithoutLogger.h"

namespace kvx {
namespace {

// Reads the whole file as raw bytes: binary mode keeps newline translation from altering what the
// checks look at. A file that can't be opened gives an empty string, so an export that wrote
// nothing fails the signature checks.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MainFrameGraphOutputTest : public ::testing::Test {
protected:
    // Each test starts with a recording open and drawn. The steps build on one another, and a
    // fatal failure here makes gtest skip the test body, so no test uses a null frame.
    void SetUp() override {
        ASSERT_TRUE(test::writeTestRecording(input, 4, 40));
        frame = &window.create();
        frame->resize(1280, 1024);
        frame->show();
        ASSERT_TRUE(frame->files().commands().open(input));
        ASSERT_TRUE(test::waitFor([&] { return frame->windowTitle().endsWith(QString::fromStdString(input)); }));
        // The pane has drawn its frame once its picture is more than one colour.
        ASSERT_TRUE(test::waitFor([&] {
            // Comparing every seventh pixel with the corner one keeps each poll cheap. An empty
            // image has no rows to visit, so it counts as not drawn and the wait goes on.
            const QImage image = frame->graphOutput().paneImage();
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    if (image.pixel(x, y) != image.pixel(0, 0)) return true;
            return false;
        }));
    }
    // Declared first because members are initialised in order: the two references bind into it,
    // and the input path is built through the folder.
    test::WindowWithoutLogger window{"graph-output"};
    test::ScratchFolder& folder = window.folder;
    ScriptedPrompts& prompts = window.prompts;
    std::string input = folder.file("run.VNdat");
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameGraphOutputTest, PictureAndPdfOfThePaneAsShown) {
    MainFrameGraphOutput& output = frame->graphOutput();
    const QString header = output.headerLine();
    EXPECT_TRUE(header.startsWith(QStringLiteral("run.VNdat   "))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("ms/div"))) << header.toStdString();

    // The answer is queued before the command runs, since the command asks for its file name while
    // executing.
    prompts.answerNextFile(folder.file("pane.png"));
    frame->executeCommand(cmd::kSaveImage);
    const QImage png(QString::fromStdString(folder.file("pane.png")));
    // Widget sizes are in logical pixels, the saved picture in device pixels: 800 x 600 at a ratio
    // of 1.5 must give 1200 x 900.
    const QSize pane = frame->graphWnd()->size() * frame->graphWnd()->devicePixelRatioF();
    EXPECT_EQ(png.size(), pane);

    // Saved by a direct call with the path, so no prompt answer is queued for it; the .svg ending
    // is what tells this call from a PNG one.
    ASSERT_TRUE(output.saveImage(folder.file("pane.svg")));
    const std::string svg = contents(folder.file("pane.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<image"), std::string::npos);

    prompts.answerNextFile(folder.file("pane.pdf"));
    frame->executeCommand(cmd::kSavePdf);
    EXPECT_EQ(contents(folder.file("pane.pdf")).substr(0, 5), "%PDF-");
    EXPECT_TRUE(prompts.messageTexts().empty());
}

}  // namespace
}  // namespace kvx
