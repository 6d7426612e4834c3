// A frame of the time graph allocates nothing of its own once its texts are
// laid out: what remains are the painter's begin and its font switches.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <cstddef>
#include <tuple>

#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/ReferenceSet.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/GraphRenderer.h"
#include "widgets/SyntheticTrace.h"

#include "support/CountingAllocator.h"

namespace kvx {
namespace {

// Without references, and with two laid under channel 1 and 3 (their names in
// the label boxes); without the math channel in 8-channel mode, and with it
// (its trace with gaps, its marker, name and scale texts) in 4-channel mode.
class FrameAllocation : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(FrameAllocation, LiveFramesAllocateOnlyInsideThePainter) {
#if !defined(KVX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#else
    CGraphLayout layout;
    layout.layout(1920, 1080);
    GraphViewState view;
    view.timeTrack.init(layout.track(), view.usPerDivision());
    view::defaultView(view, layout, nullptr, nullptr);
    GraphRenderer renderer;
    QImage background(1920, 1080, QImage::Format_RGB32);
    QImage frame(1920, 1080, QImage::Format_RGB32);
    renderer.drawBackground(background, layout);
    for (int k = 0; k < 8; ++k) {
        const auto points = testing::sineTrace(layout, view.channels[static_cast<std::size_t>(k)], 2.5, 100.0, k);
        renderer.loadTrace(k, points.data(), points.size());
    }
    FrameInput input;
    input.layout = &layout;
    input.view = &view;
    input.channelCount = 8;
    input.pointCount = 2500;
    MathChannel math;
    if (std::get<1>(GetParam())) {
        input.channelCount = 4;
        math.enabled = true;
        math.setName("Teljesítm");
        math.zeroY = layout.plot().top + 100;
        auto points = testing::sineTrace(layout, view.channels[0], 2.5, 70.0, 0.0);
        for (std::size_t i = 0; i < points.size(); ++i)
            if ((i / 2) % 100 < 5) points[i].y = kFillGapY;
        renderer.loadMathTrace(points.data(), points.size());
        input.math = &math;
    }
    ReferenceSet references;
    if (std::get<0>(GetParam())) {
        for (const std::uint8_t channel : {0, 2}) {
            ReferenceTrace trace;
            trace.name = "jó alapjárat";
            trace.channel = channel;
            trace.samplePeriodUs = 16;
            trace.samples.assign(7000, static_cast<std::uint16_t>(6400 + 100 * channel));
            ASSERT_TRUE(references.show(trace));
        }
        ReferenceScreen screen;
        screen.usPerDivision = view.usPerDivision();
        screen.columns = layout.plotWidth();
        screen.scale.plotLeft = layout.plot().left;
        for (std::size_t k = 0; k < 8; ++k) {
            screen.scale.zeroY[k] = view.channels[k].zeroY;
            screen.scale.voltsPerPixel[k] = 0.05;
        }
        references.update(screen);
        input.references = &references;
    }
    // Warm-up: texts laid out, every digit's glyph drawn once.
    for (std::uint64_t t : {1234567890ull, 9876543210ull}) {
        input.totalAcquiredTimeUs = t;
        renderer.drawFrame(frame, background, input);
    }
    // Live frames: the total time changes every frame, the rest stays.
    long most = 0;
    for (std::uint64_t t = 5000000; t < 5000000 + 20 * 7168; t += 7168) {
        input.totalAcquiredTimeUs = t;
        const long before = gAllocations.load();
        renderer.drawFrame(frame, background, input);
        most = std::max(most, gAllocations.load() - before);
    }
    // The painter's state on begin and its resolved fonts (label, scale, time base);
    // traces, pens, brushes, clips and texts add nothing.
    EXPECT_LE(most, 10);
#endif
}

INSTANTIATE_TEST_SUITE_P(ReferencesAndMath, FrameAllocation, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

}  // namespace
}  // namespace kvx
