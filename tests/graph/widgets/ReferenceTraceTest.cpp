// A reference taken from the simulated crank sensor's triggered screen, kept
// in the library, read back as after a restart and laid under the live trace
// of the same signal: it lies exactly under it.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

#include <atomic>
#include <fstream>
#include <span>
#include <string>
#include <cmath>
#include <memory>
#include <vector>

#include "acquisition/SampleStore.h"
#include "graph/GraphModel.h"
#include "graph/ReferenceLibrary.h"
#include "graph/Scales.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CReferenceDlg.h"
#include "graph/widgets/PaintHelpers.h"
#include "platform/MemoryStatus.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "recording/SampleBlockImage.h"
#include "simulator/Waveform.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/GraphPaneHarness.h"
#include "acquisition/SyntheticBlocks.h"

namespace kvx {
namespace {

// The bench car's crank sensor (60 - 2 teeth, 2.4 V), without its noise, at
// a speed whose revolution is exactly ten blocks (71.68 ms, 837 rpm): the
// triggered screens of one revolution and of one ten blocks later are the
// same samples.
constexpr std::uint32_t kBlocksPerRevolution = 10;

class ReferenceTraceTest : public ::testing::Test, public test::StoredPaneHarness {
protected:
    void SetUp() override {
        running = true;
        attachNewStore(1024, 768);
        ASSERT_TRUE(model->setChannelCount(1));
        sim::SignalTerm teeth = sim::signalTerm(sim::Waveform::Teeth, 2.4, 0.0,
                                                1e6 / (kBlocksPerRevolution * logger::kPacketDurationUs));
        teeth.teeth = 60;
        teeth.missing = 2;
        crank = sim::ChannelSignal({teeth});
    }
    void TearDown() override { detachStore(); }
    // `count` more blocks of the crank signal, continuing where the last ones ended.
    void feedCrank(std::uint32_t count) {
        test::feed(*store, 1, count, [&](std::uint32_t block, std::uint32_t sample, std::uint32_t) {
            const double us = static_cast<double>(fed + block) * logger::kPacketDurationUs + 2.0 * sample;
            return static_cast<std::uint16_t>(std::lround(scales::kZeroValue + crank.volts(us / 1e6) * scales::kUnitsPerVolt));
        });
        fed += count;
    }
    // Plot pixels of `colour` in the frame image.
    int pixelsOf(QRgb colour) {
        const QImage& frame = graph.frameImage();
        const Rect plot = paint::toImagePixels(graph.layout().plot(), frame.devicePixelRatio());
        int n = 0;
        for (int y = plot.top; y < plot.bottom; ++y)
            for (int x = plot.left; x < plot.right; ++x)
                if ((frame.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++n;
        return n;
    }

    sim::ChannelSignal crank;
    std::uint32_t fed = 0;
    test::ScratchFolder folder{"references"};
};

TEST_F(ReferenceTraceTest, ATriggeredCrankScreenTakenAsReferenceLiesExactlyUnderTheLiveTraceAfterARestart) {
    ASSERT_TRUE(model->view().trigger.enabled);  // rising edge through 0 V on channel 1
    feedCrank(6 * kBlocksPerRevolution);  // enough for the live trigger search to look
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());

    auto taken = model->screenReference(0, true);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->triggered);
    taken->name = "jó főtengely";
    const auto file = ReferenceLibrary(folder.path()).add(*taken);
    ASSERT_TRUE(file);

    // After a restart: a new library over the same folder lists and reads it.
    const ReferenceLibrary library(folder.path());
    const auto entries = library.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "jó főtengely");
    EXPECT_EQ(entries[0].channel, 0);
    auto read = library.load(entries[0].file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *taken);

    const QRgb live = paint::toQColor(model->view().channels[0].colour).rgb();
    const QRgb dimmed = paint::dimmed(paint::toQColor(model->view().channels[0].colour)).rgb();
    ASSERT_NE(live & 0xFFFFFFu, dimmed & 0xFFFFFFu);
    ASSERT_TRUE(graph.references().show(*read, entries[0].file));

    // The same signal two revolutions on, triggered again.
    feedCrank(2 * kBlocksPerRevolution);
    ASSERT_TRUE(tickUntilFrameDrawn());
    const int liveCount = pixelsOf(live);
    ASSERT_GT(liveCount, 1000);
    EXPECT_EQ(pixelsOf(dimmed), 0) << "the reference shows beside the live trace";
    // Its points are the live fill's, point for point.
    const ReferenceSet& shown = graph.references();
    ASSERT_EQ(shown.pointCount(0), static_cast<std::uint32_t>(graph.lastPointCount()));
    for (std::uint32_t i = 0; i < shown.pointCount(0); ++i)
        ASSERT_EQ(shown.points(0)[i], store->points().channel[0][i]) << "point " << i;

    // Moved a millisecond along, it shows in its own colour.
    ReferenceTrace moved = *read;
    moved.triggerUs += 1000;
    graph.references().clear();
    ASSERT_TRUE(graph.references().show(moved));
    ASSERT_TRUE(tickUntilFrameDrawn());
    EXPECT_GT(pixelsOf(dimmed), 500);
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(graph.frameImage().save(dir + QStringLiteral("/reference-moved-1ms.png")));
    }
    running = false;
}

// A stopped screen (a saved recording scrolled to a span, say) is taken as
// the fill drew it: the reference's points on that screen are the fill's.
TEST_F(ReferenceTraceTest, TheScreenOfAStoppedRecordingIsTakenAsTheFillDrewIt) {
    running = false;
    feedCrank(8 * kBlocksPerRevolution);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    for (const std::uint64_t position : {std::uint64_t{123457}, std::uint64_t{333333}, std::uint64_t{0}}) {
        model->view().timeTrack.setPosition(position);
        graph.requestRefill();
        ASSERT_TRUE(tickUntilFrameDrawn());
        const auto taken = model->screenReference(0, false);
        ASSERT_TRUE(taken) << position;
        EXPECT_FALSE(taken->triggered);
        std::vector<PixelPoint> points(kFillPointsPerChannel);
        const std::uint32_t count =
            referencePoints(*taken, model->referenceScreen(graph.layout().plotWidth()), points.data());
        ASSERT_EQ(count, static_cast<std::uint32_t>(graph.lastPointCount())) << position;
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(points[i], store->points().channel[0][i]) << "position " << position << ", point " << i;
    }
}

// With KVX_SHOTS_DIR set: a crank reference taken at 5 ms/div, laid under a
// live screen whose trigger time lies half a millisecond later, saved to be looked at.
TEST_F(ReferenceTraceTest, ReferenceShot) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KVX_SHOTS_DIR not set";
    view::setTimeBase(model->view(), graph.layout(), 5);  // 5 ms/div
    model->view().channels[0].zeroY = graph.layout().plot().top + graph.layout().plot().height() / 2;
    feedCrank(6 * kBlocksPerRevolution);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    auto taken = model->screenReference(0, true);
    ASSERT_TRUE(taken);
    taken->name = "jó főtengely";
    taken->triggerUs += 500;
    ASSERT_TRUE(graph.references().show(*taken));
    feedCrank(kBlocksPerRevolution);
    ASSERT_TRUE(tickUntilFrameDrawn());
    EXPECT_TRUE(graph.frameImage().save(dir + QStringLiteral("/reference-under-live.png")));
    running = false;
}

// Up to four at once; each has its name in its channel's label box.
TEST_F(ReferenceTraceTest, UpToFourReferencesWithTheirNamesInTheLabelBox) {
    feedCrank(6 * kBlocksPerRevolution);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    auto taken = model->screenReference(0, true);
    ASSERT_TRUE(taken);
    ReferenceSet& set = graph.references();
    for (int k = 0; k < 4; ++k) {
        taken->name = "ref " + std::to_string(k);
        EXPECT_TRUE(set.show(*taken));
    }
    EXPECT_FALSE(set.show(*taken)) << "a fifth";
    ASSERT_TRUE(tickUntilFrameDrawn());
    const QImage& frame = graph.frameImage();
    const QRgb dimmed = paint::dimmed(paint::toQColor(model->view().channels[0].colour)).rgb() & 0xFFFFFFu;
    const Rect& box = graph.layout().labelBox(0);
    int names = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if ((frame.pixel(x, y) & 0xFFFFFFu) == dimmed) ++names;
    EXPECT_GT(names, 20);
    set.hide(0);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.trace(0).name, "ref 1");
    running = false;
}

// "Referencia": taken under a name, listed, renamed, shown and hidden, at most
// four shown, removed; a second dialog (as after a restart) lists what the first kept.
TEST_F(ReferenceTraceTest, TheDialogKeepsNamesShowsAndRemovesReferences) {
    EXPECT_TRUE(CReferenceDlg::libraryFolder().string().starts_with(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString()))
        << "the library lies in the settings folder";
    feedCrank(6 * kBlocksPerRevolution);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    {
        CReferenceDlg dialog(graph, ReferenceLibrary(folder.path()));
        ASSERT_TRUE(dialog.takeScreen(0, QStringLiteral("Jó főtengely")));
        ASSERT_EQ(dialog.list().count(), 1);
        EXPECT_EQ(dialog.list().item(0)->checkState(), Qt::Checked);
        ASSERT_EQ(graph.references().size(), 1u);
        dialog.list().setCurrentRow(0);
        ASSERT_TRUE(dialog.renameSelected(QStringLiteral("Alapjárat, jó")));
        EXPECT_TRUE(dialog.list().item(0)->text().startsWith(QStringLiteral("Alapjárat, jó   (CH1, 0.100 s)")))
            << dialog.list().item(0)->text().toStdString();
        EXPECT_EQ(graph.references().trace(0).name, "Alapjárat, jó");
    }
    graph.references().clear();  // a new window shows none until asked

    CReferenceDlg again(graph, ReferenceLibrary(folder.path()));
    ASSERT_EQ(again.list().count(), 1);
    EXPECT_EQ(again.list().item(0)->checkState(), Qt::Unchecked);
    const std::string kept = again.list().item(0)->data(Qt::UserRole).toString().toStdString();
    ASSERT_TRUE(again.setShown(kept, true));
    EXPECT_EQ(graph.references().size(), 1u);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(again.takeScreen(0, QStringLiteral("másik %1").arg(k)));
    EXPECT_EQ(graph.references().size(), 4u);
    EXPECT_TRUE(again.takeScreen(0, QStringLiteral("ötödik"))) << "kept in the library";
    EXPECT_EQ(again.note(), QStringLiteral("Legfeljebb négy referencia látható egyszerre."));
    EXPECT_EQ(graph.references().size(), 4u);
    EXPECT_EQ(again.list().count(), 5);

    again.list().setCurrentRow(0);  // "Alapjárat, jó", shown
    ASSERT_TRUE(again.removeSelected());
    EXPECT_EQ(again.list().count(), 4);
    EXPECT_EQ(graph.references().size(), 3u);
    EXPECT_FALSE(graph.references().slotOf(kept));
    running = false;
}

// A span of a saved recording, taken without opening it in the window: the
// samples the file holds there, which the screen starting there shows as the
// fill draws them. A file that gives no reference is told and changes nothing.
TEST_F(ReferenceTraceTest, ASpanOfASavedRecordingIsTakenAsTheScreenStartingThereShowsIt) {
    running = false;
    feedCrank(8 * kBlocksPerRevolution);
    const test::ScratchFolder recordings{"reference-recordings"};
    const std::string path = recordings.file("crank.VNdat");
    {
        // The blocks the store holds, as a saved recording of them.
        PosixRecordingFile file;
        ASSERT_EQ(file.create(path), 0);
        ASSERT_TRUE(WriteFileHeader(file, RecordingHeader{}).ok());
        std::vector<std::uint8_t> image(kRecordingBlockBytes);
        for (std::uint32_t b = 0; b < store->heldBlocks(); ++b) {
            encodeSampleBlock(store->block(b), std::span<std::uint8_t, kSampleBlockBytes>(image.data(), kSampleBlockBytes));
            ASSERT_EQ(file.write(image).error, 0);
        }
    }
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());  // the newest data came into view: now moved back
    const std::uint64_t half = 5 * std::uint64_t{model->view().usPerDivision()};
    const std::uint64_t startUs = 123457;
    model->view().timeTrack.setPosition(startUs + half);
    graph.requestRefill();
    ASSERT_TRUE(tickUntilFrameDrawn());
    ASSERT_EQ(model->view().timeTrack.position(), startUs + half);

    const ReferenceLibrary library(folder.path());
    CReferenceDlg dialog(graph, library, nullptr, &prompts);
    prompts.answerNextFile(path);
    ASSERT_TRUE(dialog.takeFromRecording(0, startUs, QStringLiteral("felvételből")));
    ASSERT_EQ(graph.references().size(), 1u);
    const ReferenceTrace& taken = graph.references().trace(0);
    EXPECT_EQ(taken.name, "felvételből");
    EXPECT_FALSE(taken.triggered);
    ASSERT_EQ(taken.samplePeriodUs, 2u);
    ASSERT_EQ(taken.samples.size(), half + 2);  // a screen's samples, one more, and the one its walk ends on
    for (std::size_t i = 0; i < taken.samples.size(); ++i) {
        const std::uint64_t sample = startUs / 2 + i;
        ASSERT_EQ(taken.samples[i], store->block(static_cast<std::uint32_t>(sample / logger::kSamplesPerPacket))
                                        .samples[sample % logger::kSamplesPerPacket])
            << "sample " << i;
    }
    std::vector<PixelPoint> points(kFillPointsPerChannel);
    const std::uint32_t count =
        referencePoints(taken, model->referenceScreen(graph.layout().plotWidth()), points.data());
    ASSERT_EQ(count, static_cast<std::uint32_t>(graph.lastPointCount()));
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_EQ(points[i], store->points().channel[0][i]) << "point " << i;
    EXPECT_EQ(library.list().size(), 1u);

    const std::string garbage = recordings.file("garbage.VNdat");
    std::ofstream(garbage) << "not a recording";
    struct Case {
        std::string file;
        int channel;
        std::uint64_t startUs;
        std::string message;
    };
    const std::uint64_t end = std::uint64_t{store->heldBlocks()} * logger::kPacketDurationUs;
    for (const Case& c : {
             Case{garbage, 0, 0, "A fájlból nem vehető referencia, mert nem olvasható felvétel: " + garbage},
             Case{recordings.file("missing.VNdat"), 0, 0,
                  "A fájlból nem vehető referencia, mert nem olvasható felvétel: " + recordings.file("missing.VNdat")},
             Case{path, 2, 0, "A felvételben nincs CH3 csatorna."},
             Case{path, 0, end, "A felvétel a megadott kezdet előtt véget ér."},
         }) {
        prompts.clear();
        prompts.answerNextFile(c.file);
        EXPECT_FALSE(dialog.takeFromRecording(c.channel, c.startUs, QString())) << c.message;
        EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(graph.references().size(), 1u);
        EXPECT_EQ(library.list().size(), 1u);
    }
    prompts.clear();  // a cancelled choice says nothing
    EXPECT_FALSE(dialog.takeFromRecording(0, 0, QString()));
    EXPECT_TRUE(prompts.messageTexts().empty());
}

}  // namespace
}  // namespace kvx
