// "Exportálás…": the window's export writes the same bytes as kvx4100-cli
// export for the same span in every format, and a failure is reported.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/ExportDialog.h"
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

unsigned word(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// The MS-DOS time and date words of every entry of a ZIP (from its central
// directory; the archive has no comment).
std::vector<std::pair<unsigned, unsigned>> entryTimes(const std::string& zip) {
    std::vector<std::pair<unsigned, unsigned>> times;
    if (zip.size() < 22) return times;
    const std::size_t end = zip.size() - 22;
    const unsigned count = word(zip, end + 10);
    std::size_t at = word(zip, end + 16) | std::size_t{word(zip, end + 18)} << 16;
    for (unsigned k = 0; k < count && at + 46 <= zip.size(); ++k) {
        times.emplace_back(word(zip, at + 12), word(zip, at + 14));
        at += 46 + word(zip, at + 28) + word(zip, at + 30) + word(zip, at + 32);
    }
    return times;
}

// One format of the export dialog and the file name it writes.
struct FormatCase {
    ExportFormat format;
    cli::CsvDialect dialect;
    const char* suffix;
};
constexpr FormatCase kFormats[] = {{ExportFormat::csv, cli::CsvDialect::standard, "csv"},
                                   {ExportFormat::sigrok, cli::CsvDialect::standard, "sr"},
                                   {ExportFormat::csv, cli::CsvDialect::spreadsheet, "excel.csv"}};

class MainFrameExportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::writeTestRecording(input, 4, 40)); }  // 286.72 ms


    // The tool's export, run before the window holds the file.
    std::string toolExport(const FormatCase& format, const std::string& name, std::optional<double> from,
                           std::optional<double> to, std::optional<MathChannel> math = std::nullopt) {
        cli::ExportRequest request;
        request.math = math;
        request.input = input;
        request.format = format.format;
        request.csvDialect = format.dialect;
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
    std::string windowExport(const FormatCase& format, ExportSpan span, const std::string& name) {
        prompts.answerNextFile(folder.file(name));
        EXPECT_TRUE(frame->exporter().exportAs(ExportChoice{format.format, span, format.dialect}))
            << testing::PrintToString(prompts.messageTexts());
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
    std::vector<std::string> whole;
    std::vector<std::string> screen;
    for (const FormatCase& format : kFormats) {
        whole.push_back(toolExport(format, std::string("tool-whole.") + format.suffix, {}, {}));
        screen.push_back(toolExport(format, std::string("tool-screen.") + format.suffix, 0.015, 0.025));
    }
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

    std::vector<std::string> cursors;
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        const FormatCase& format = kFormats[k];
        SCOPED_TRACE(format.suffix);
        // Compared whole, without printing a difference of thousands of rows.
        EXPECT_TRUE(windowExport(format, ExportSpan::wholeFile, std::string("window-whole.") + format.suffix) == whole[k]);
        EXPECT_TRUE(windowExport(format, ExportSpan::screen, std::string("window-screen.") + format.suffix) == screen[k]);
        cursors.push_back(windowExport(format, ExportSpan::betweenCursors, std::string("window-cursors.") + format.suffix));
    }
    window.frame.reset();  // the tool may open the file again
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        const FormatCase& format = kFormats[k];
        SCOPED_TRACE(format.suffix);
        EXPECT_TRUE(cursors[k] == toolExport(format, std::string("tool-cursors.") + format.suffix, at(width / 4), at(width / 2)));
        EXPECT_LT(cursors[k].size(), screen[k].size());
    }
    EXPECT_TRUE(prompts.messageTexts().empty());
}

TEST(ExportDialogTest, OffersEachFormatAsTheExportTakesIt) {
    ExportDialog dialog(false);
    auto* format = dialog.findChild<QComboBox*>(QStringLiteral("exportFormat"));
    ASSERT_NE(format, nullptr);
    const std::pair<const char*, FormatCase> items[] = {{"CSV (*.csv)", kFormats[0]},
                                                        {"Excel (pontosvessző, tizedesvessző)", kFormats[2]},
                                                        {"sigrok munkamenet (*.sr)", kFormats[1]}};
    ASSERT_EQ(format->count(), static_cast<int>(std::size(items)));
    for (int k = 0; k < format->count(); ++k) {
        const auto& [label, expected] = items[k];
        EXPECT_EQ(format->itemText(k).toStdString(), label);
        format->setCurrentIndex(k);
        EXPECT_EQ(dialog.choice().format, expected.format) << label;
        EXPECT_EQ(dialog.choice().csvDialect, expected.dialect) << label;
    }
}

// The graph's math channel, when on, is offered as a column, on until the
// user turns it off; the dialog without it is as before.
TEST(ExportDialogTest, OffersTheMathChannelOnlyWhenItIsOn) {
    ExportDialog without(false, false);
    EXPECT_EQ(without.findChild<QCheckBox*>(QStringLiteral("exportMath")), nullptr);
    EXPECT_FALSE(without.choice().math);

    ExportDialog with(false, true);
    auto* math = with.findChild<QCheckBox*>(QStringLiteral("exportMath"));
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->text().toStdString(), "Matematikai csatorna");
    EXPECT_TRUE(math->isChecked());
    EXPECT_TRUE(with.choice().math);
    math->setChecked(false);
    EXPECT_FALSE(with.choice().math);
}

TEST(ExportDialogTest, DialogShot) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KVX_SHOTS_DIR not set";
    ExportDialog dialog(true, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/export_dialog.png")));
}

// The window's export with the math channel's column writes what the tool
// writes with it; turned off in the dialog, what it writes without.
TEST_F(MainFrameExportTest, TheMathColumnIsTheToolsToo) {
    MathChannel sum;
    sum.enabled = true;
    sum.operation = MathOperation::Sum;
    sum.setName("Összeg");
    std::vector<std::string> withMath;
    std::vector<std::string> without;
    for (const FormatCase& format : kFormats) {
        withMath.push_back(toolExport(format, std::string("tool-math.") + format.suffix, {}, {}, sum));
        without.push_back(toolExport(format, std::string("tool-plain.") + format.suffix, {}, {}));
    }
    openInWindow();
    frame->graphModel().setMathChannel(sum);
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        const FormatCase& format = kFormats[k];
        SCOPED_TRACE(format.suffix);
        EXPECT_TRUE(withMath[k] != without[k]);
        for (const bool math : {true, false}) {
            const std::string name = std::string(math ? "window-math." : "window-plain.") + format.suffix;
            prompts.answerNextFile(folder.file(name));
            ASSERT_TRUE(frame->exporter().exportAs(ExportChoice{format.format, ExportSpan::wholeFile, format.dialect, math}));
            EXPECT_TRUE(contents(folder.file(name)) == (math ? withMath[k] : without[k]));
        }
    }
    EXPECT_NE(withMath[0].find(",Összeg [V]"), std::string::npos) << withMath[0].substr(0, 80);
}

TEST_F(MainFrameExportTest, SessionEntriesCarryOneFixedTimeSoASpanAlwaysGivesTheSameBytes) {
    // Not the clock's time, which two exports a second apart would differ by:
    // 1980-01-01 00:00:00 in every entry ("version", "metadata", the samples).
    const std::vector<std::pair<unsigned, unsigned>> times =
        entryTimes(toolExport(kFormats[1], "session.sr", {}, {}));
    ASSERT_GE(times.size(), 3u);
    for (const auto& [time, date] : times) {
        EXPECT_EQ(time, 0u);
        EXPECT_EQ(date, (1u << 5) | 1u);
    }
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
