// One frame of the time graph at 1920 x 1080, at 3840 x 2160, and a 1920 x
// 1080 client on a screen of device pixel ratio 2 (3840 x 2160 image pixels,
// texts and boxes at twice the density, traces one image pixel thin): the copy of the background layer
// and the dynamic layer with eight live traces of 4000 points each (two per
// plot column, as the display fill writes them), the zero markers, labels,
// scale texts, time track and readouts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <array>
#include <string>
#include <vector>

#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/GraphRenderer.h"
#include "tests/graph/widgets/SyntheticTrace.h"

namespace {

struct Scene {
    Scene(bool dots, int width, int height, double ratio = 1.0) {
        layout.layout(width, height);
        layout.setDevicePixelRatio(ratio);
        view.timeTrack.init(layout.track(), view.usPerDivision());
        kvx::view::defaultView(view, layout, nullptr, nullptr);
        view.dotsOnly = dots;
        view.timeTrack.setDataExtent(view.timeTrack.axisLength() / 3);
        view.timeTrack.followEnd();
        const QSize pixels(static_cast<int>(width * ratio), static_cast<int>(height * ratio));
        background = QImage(pixels, QImage::Format_RGB32);
        background.setDevicePixelRatio(ratio);
        frame = QImage(pixels, QImage::Format_RGB32);
        frame.setDevicePixelRatio(ratio);
        renderer.drawBackground(background, layout);
        // 2000 columns would need a wider screen; here the plot has 1250, so a
        // fill would write 2500 points. Repeat the sine over 4000 points to draw
        // the full array length anyway, as in the widest layout.
        for (int k = 0; k < 8; ++k) {
            auto points = kvx::testing::sineTrace(layout, view.channels[static_cast<std::size_t>(k)], 2.5,
                                                  40.0 + 13.0 * k, 0.3 * k, ratio);
            std::vector<kvx::testing::TracePoint> full(4000);
            for (std::size_t i = 0; i < full.size(); ++i) full[i] = points[i % points.size()];
            renderer.loadTrace(k, full.data(), full.size(), ratio);
        }
        input.layout = &layout;
        input.view = &view;
        input.channelCount = 8;
        input.pointCount = 4000;
        input.acquisitionRunning = true;
        input.totalAcquiredTimeUs = 39096837;
    }

    kvx::CGraphLayout layout;
    kvx::GraphViewState view;
    kvx::GraphRenderer renderer;
    QImage background;
    QImage frame;
    kvx::FrameInput input;
};

// Sizes: 0 1920 x 1080, 1 3840 x 2160, 2 1920 x 1080 at a ratio of 2.
void BM_DrawFrame(benchmark::State& state) {
    const bool large = state.range(1) == 1;
    const double ratio = state.range(1) == 2 ? 2.0 : 1.0;
    Scene scene(state.range(0) != 0, large ? 3840 : 1920, large ? 2160 : 1080, ratio);
    std::uint64_t t = scene.input.totalAcquiredTimeUs;
    for (auto _ : state) {
        // Live: the readout times change every frame.
        scene.input.totalAcquiredTimeUs = (t += 7168);
        scene.renderer.drawFrame(scene.frame, scene.background, scene.input);
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
    state.SetLabel(std::string(large ? "3840x2160" : (ratio == 2.0 ? "1920x1080 at 2x" : "1920x1080")) +
                   (state.range(0) != 0 ? ", 8 x 4000 points, dots" : ", 8 x 4000 points, lines"));
}
BENCHMARK(BM_DrawFrame)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// A math trace as the fill writes it: a channel's trace lifted to the math
// channel's zero line, with a gap (a quotient's divisor near 0) of 5 columns in every 100.
std::vector<kvx::testing::TracePoint> mathTrace(std::vector<kvx::testing::TracePoint> points, int lift) {
    for (std::size_t i = 0; i < points.size(); ++i) points[i].y = (i / 2) % 100 < 5 ? kvx::kFillGapY : points[i].y - lift;
    return points;
}

// The live frames that follow the first one at 1280 x 1024: the last traces
// taken away and the new ones drawn, the rest of the window left alone. Two
// sets of traces take turns, dense ones (a few columns per period, a whole
// division high, as a crank sensor's) and flat ones. With the math channel on
// (argument 1) a ninth trace, dense, with its gaps, and its zero marker.
void BM_DrawLiveFrame(benchmark::State& state) {
    const bool mathOn = state.range(0) != 0;
    kvx::CGraphLayout layout;
    kvx::GraphViewState view;
    kvx::GraphRenderer renderer;
    layout.layout(1280, 1024);
    view.timeTrack.init(layout.track(), view.usPerDivision());
    kvx::view::defaultView(view, layout, nullptr, nullptr);
    view.timeTrack.setDataExtent(view.timeTrack.axisLength() / 3);
    view.timeTrack.followEnd();
    QImage background(1280, 1024, QImage::Format_RGB32);
    QImage frame(1280, 1024, QImage::Format_RGB32);
    renderer.drawBackground(background, layout);
    std::array<std::array<std::vector<kvx::testing::TracePoint>, 8>, 2> traces;
    for (int turn = 0; turn < 2; ++turn) {
        for (int k = 0; k < 8; ++k) {
            const bool dense = k % 2 == 0;
            traces[turn][k] = kvx::testing::sineTrace(layout, view.channels[static_cast<std::size_t>(k)],
                                                      dense ? 4.0 : 0.4, dense ? 9.0 + k : 400.0 + 50.0 * k,
                                                      0.9 * turn + 0.3 * k);
        }
    }
    kvx::MathChannel math;
    math.enabled = mathOn;
    math.zeroY = layout.plot().top + layout.plot().height() / 4;
    const int lift = view.channels[0].zeroY - math.zeroY;
    const std::array<std::vector<kvx::testing::TracePoint>, 2> mathTraces = {mathTrace(traces[0][0], lift),
                                                                             mathTrace(traces[1][0], lift)};
    kvx::FrameInput input;
    input.layout = &layout;
    input.view = &view;
    input.channelCount = 8;
    input.pointCount = static_cast<int>(traces[0][0].size());
    input.acquisitionRunning = true;
    input.totalAcquiredTimeUs = 39096837;
    input.math = &math;
    renderer.drawFrame(frame, background, input);
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        for (int k = 0; k < 8; ++k) renderer.loadTrace(k, traces[turn][k].data(), traces[turn][k].size());
        if (mathOn) renderer.loadMathTrace(mathTraces[turn].data(), mathTraces[turn].size());
        input.totalAcquiredTimeUs += 50000;
        const bool liveOnly = renderer.drawLiveFrame(frame, background, input, true);
        if (!liveOnly) state.SkipWithError("a whole frame was drawn");
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(mathOn ? "1280x1024, 8 traces, half of them dense, math channel on"
                          : "1280x1024, 8 traces, half of them dense, math channel off");
}
BENCHMARK(BM_DrawLiveFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawBackground(benchmark::State& state) {
    Scene scene(false, 1920, 1080);
    for (auto _ : state) {
        scene.renderer.drawBackground(scene.background, scene.layout);
        benchmark::DoNotOptimize(scene.background.constBits());
    }
}
BENCHMARK(BM_DrawBackground)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
