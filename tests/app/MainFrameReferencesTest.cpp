// The references shown under the traces are shown again by the next window
// built over the same configuration folder (the real settings store and the
// library in the test's temporary configuration folder).
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameFiles.h"
#include "graph/GraphModel.h"
#include "graph/ReferenceLibrary.h"
#include "graph/Scales.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CReferenceDlg.h"
#include "graph/widgets/PaintHelpers.h"
#include "platform/MemoryStatus.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

class MainFrameReferencesTest : public ::testing::Test {
protected:
    void TearDown() override {
        frame.reset();
        std::error_code ignored;
        std::filesystem::remove_all(CReferenceDlg::libraryFolder(), ignored);
    }
    // A window as the program builds it, settings left to QSettings.
    CMainFrame& openWindow() {
        frame.reset();
        logger->unplug();
        FrameServices services;
        services.backend = std::make_unique<sim::SimulatedBackend>(logger);
        services.prompts = &prompts;
        services.memory = &memory;
        services.home = home.path().string();
        frame = std::make_unique<CMainFrame>(LaunchOptions{}, std::move(services));
        frame->resize(1280, 1024);
        frame->show();
        frame->graphWnd()->setDisplayMode(DisplayMode::TimeGraph);
        return *frame;
    }
    // A reference on channel `channel`: a sine of `volts` around 0 V over a screen of 1 ms/div.
    static ReferenceTrace sine(const char* name, std::uint8_t channel, double volts) {
        ReferenceTrace trace;
        trace.name = name;
        trace.channel = channel;
        trace.samplePeriodUs = 2;
        for (int i = 0; i < 5000; ++i)
            trace.samples.push_back(static_cast<std::uint16_t>(
                std::lround(scales::kZeroValue + volts * std::sin(i / 400.0) * scales::kUnitsPerVolt)));
        return trace;
    }
    // Plot pixels of `colour` in the window's frame.
    int pixelsOf(QRgb colour) {
        CGraphWnd& graph = *frame->graphWnd();
        const QImage& image = graph.frameImage();
        const Rect plot = paint::toImagePixels(graph.layout().plot(), image.devicePixelRatio());
        int n = 0;
        for (int y = plot.top; y < plot.bottom; ++y)
            for (int x = plot.left; x < plot.right; ++x)
                if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++n;
        return n;
    }
    // The window draws a frame once its layout came through its events: until then, no colour.
    bool drawn(QRgb colour) {
        return test::waitFor([&] { return pixelsOf(colour) > 200; });
    }
    QRgb dimmedOf(int channel) {
        return paint::dimmed(paint::toQColor(frame->graphModel().view().channels[static_cast<std::size_t>(channel)].colour))
            .rgb();
    }

    test::ScratchFolder home{"references-home"};
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameReferencesTest, TheShownReferencesAreShownAgainByTheNextWindow) {
    const ReferenceLibrary library(CReferenceDlg::libraryFolder());
    const auto first = library.add(sine("first", 0, 0.5));
    const auto second = library.add(sine("second", 0, 1.5));
    ASSERT_TRUE(first && second);

    CMainFrame& window = openWindow();
    EXPECT_EQ(window.graphWnd()->references().size(), 0u) << "none shown until asked";
    {
        CReferenceDlg dialog(*window.graphWnd(), library, &window.files().settings());
        ASSERT_TRUE(dialog.setShown(*first, true));
        ASSERT_TRUE(dialog.setShown(*second, true));
    }

    CMainFrame& again = openWindow();
    const ReferenceSet& shown = again.graphWnd()->references();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.file(0), *first);
    EXPECT_EQ(shown.file(1), *second);
    EXPECT_EQ(shown.trace(1), *library.load(*second));
    EXPECT_TRUE(drawn(dimmedOf(0)));

    // One of them deleted from the library before the next start: the other still shows.
    ASSERT_TRUE(library.remove(*first));
    CMainFrame& third = openWindow();
    ASSERT_EQ(third.graphWnd()->references().size(), 1u);
    EXPECT_EQ(third.graphWnd()->references().file(0), *second);
    EXPECT_TRUE(drawn(dimmedOf(0)));
    EXPECT_TRUE(prompts.shown().empty()) << "left out without a word";
}

}  // namespace
}  // namespace kvx
