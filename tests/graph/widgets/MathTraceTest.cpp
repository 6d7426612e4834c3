// The math channel drawn like a channel: its trace from the fill's points (as
// the program's fill writes them from the channels' samples), broken at its
// gaps, its name and scale in the label box the channel mode leaves free, and
// the cursor readouts on its scale.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/Fill.h"
#include "acquisition/SampleStore.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/MathChannelFill.h"
#include "graph/MathChannelPlace.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/GraphRenderer.h"
#include "graph/widgets/TextSlot.h"
#include "platform/MemoryStatus.h"
#include "simulator/Waveform.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/StoreFillParams.h"
#include "types/ChannelView.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {
namespace {

constexpr std::uint32_t kChannels = 2;
constexpr std::uint32_t kRowsPerBlock = 3584 / kChannels;
constexpr std::uint32_t kBlocks = 40;
constexpr std::uint32_t kMathColour = rgbColour(64, 224, 208);

// Stored value of `volts` at the input.
std::uint16_t stored(double volts) { return static_cast<std::uint16_t>(std::lround(6400 + volts * 160.0)); }

QRgb colourOf(std::uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)) &
           0xFFFFFFu;
}

// A pane of 1024 x 768 in 2-channel mode, its samples in a store's ring, a
// fill run over them as the program runs it, and its frame drawn.
class MathScene {
public:
    using Signal = std::function<std::uint16_t(std::uint64_t row, std::uint32_t channel)>;

    MathScene() {
        layout.layout(1024, 768);
        view.timeTrack.init(layout.track(), view.usPerDivision());
        view::defaultView(view, layout, nullptr, nullptr);
        background = QImage(1024, 768, QImage::Format_RGB32);
        frame = QImage(1024, 768, QImage::Format_RGB32);
        renderer.drawBackground(background, layout);
        math.enabled = true;
        math.colour = kMathColour;
        math.unitsPerDiv = 1.0;
        math.zeroY = (layout.plot().top + layout.plot().bottom) / 2;
    }

    void place(const Signal& signal) {
        for (std::uint32_t b = 0; b < kBlocks; ++b) {
            SampleBlock& block = store->ringData()[b];
            block = SampleBlock{};
            for (std::uint32_t s = 0; s < kRowsPerBlock; ++s)
                for (std::uint32_t c = 0; c < kChannels; ++c)
                    block.samples[std::size_t{s} * kChannels + c] = signal(std::uint64_t{b} * kRowsPerBlock + s, c);
        }
        store->setHeldRange(0, kBlocks);
        ASSERT_TRUE(store->setChannelCount(kChannels));
    }

    // A browse fill from the first sample at `usPerDiv`, its points loaded into the renderer.
    void fill(std::uint32_t usPerDiv) {
        FillParams p = test::storeFillParams(*store, points.get());
        p.usPerDivision = usPerDiv;
        p.position = 0;
        p.columns = layout.plotWidth();
        p.scale.plotLeft = layout.plot().left;
        for (std::size_t i = 0; i < logger::kMaxChannels; ++i) {
            p.scale.zeroY[i] = view.channels[i].zeroY;
            p.scale.voltsPerPixel[i] = view.channels[i].voltsPerDiv * 8 / layout.plotHeight();
        }
        p.math = mathFillOf(math, view.channels, 1.0, layout.plotHeight());
        pointCount = static_cast<int>(runFill(p, {}));
        for (std::size_t k = 0; k < kChannels; ++k)
            renderer.loadTrace(static_cast<int>(k), points->channel[k].data(), static_cast<std::size_t>(pointCount));
        renderer.loadMathTrace(points->math.data(), static_cast<std::size_t>(pointCount));
    }

    FrameInput input() const {
        FrameInput input;
        input.layout = &layout;
        input.view = &view;
        input.channelCount = static_cast<int>(kChannels);
        input.pointCount = pointCount;
        input.cursorsShown = cursorsShown;
        input.math = &math;
        return input;
    }
    void draw() { renderer.drawFrame(frame, background, input()); }

    // Pixels of the math colour in column x of the plot (its rows and the one below).
    int mathPixelsInColumn(int x) const {
        int n = 0;
        for (int y = layout.plot().top; y <= layout.plot().bottom; ++y) n += (frame.pixel(x, y) & 0xFFFFFFu) == colourOf(kMathColour);
        return n;
    }
    bool mathAt(int x, int y) const { return (frame.pixel(x, y) & 0xFFFFFFu) == colourOf(kMathColour); }
    int mathPixelsIn(const Rect& r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += mathAt(x, y);
        return n;
    }

    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>(memory, prompts, sink);
    std::unique_ptr<FillPointArrays> points = std::make_unique<FillPointArrays>();
    CGraphLayout layout;
    GraphViewState view;
    GraphRenderer renderer;
    QImage background;
    QImage frame;
    MathChannel math;
    int pointCount = 0;
    bool cursorsShown = false;
};

TEST(MathTraceTest, SumOfTwoSteadyChannelsLiesOnItsRowInTheMathColour) {
    MathScene scene;
    scene.place([](std::uint64_t, std::uint32_t c) { return stored(c == 0 ? 1.5 : 0.5); });
    scene.math.operation = MathOperation::Sum;
    scene.fill(1000);
    scene.draw();
    ASSERT_GT(scene.pointCount, 0);
    // 2 V at 1 V/div, 60 pixels a division: 120 rows above the math zero line.
    const int row = scene.math.zeroY - 120;
    const int first = scene.points->math[0].x;
    const int last = scene.points->math[static_cast<std::size_t>(scene.pointCount) - 1].x;
    ASSERT_GT(last - first, 600);
    // Every column but the polyline's last point holds exactly that pixel of the math colour.
    for (int x = first; x < last; ++x) {
        ASSERT_TRUE(scene.mathAt(x, row)) << "column " << x;
        ASSERT_EQ(scene.mathPixelsInColumn(x), 1) << "column " << x;
    }
}

TEST(MathTraceTest, QuotientIsBrokenWhereItsDivisorCrossesZero) {
    MathScene scene;
    // A at 2 V; B at 1 V, crossing to -1 V through a stretch of 0 V.
    scene.place([](std::uint64_t row, std::uint32_t c) {
        if (c == 0) return stored(2.0);
        if (row < 1000) return stored(1.0);  // 2500 rows a screen at 1 ms/div
        if (row < 1400) return stored(0.0);
        return stored(-1.0);
    });
    scene.math.operation = MathOperation::Quotient;
    scene.fill(1000);
    const int above = scene.math.zeroY - 120;  // 2 V / 1 V
    const int below = scene.math.zeroY + 119;  // 2 V / -1 V: trunc(-120 + 0.5), as a channel's rows round
    // Lines, and the points as single pixels: the gaps stay empty in both.
    for (const bool dots : {false, true}) {
        SCOPED_TRACE(dots ? "dots" : "lines");
        scene.view.dotsOnly = dots;
        scene.draw();
        int gaps = 0;
        int drawn = 0;
        for (int i = 0; i + 3 < scene.pointCount; i += 2) {
            const PixelPoint& low = scene.points->math[static_cast<std::size_t>(i)];
            const int x = low.x;
            SCOPED_TRACE(testing::Message() << "column " << x);
            if (low.y == kFillGapY) {
                ++gaps;
                // No pixel of the math colour anywhere in the column: no spike to the gap's far-off row.
                ASSERT_EQ(scene.mathPixelsInColumn(x), 0);
                continue;
            }
            const bool nextIsGap = scene.points->math[static_cast<std::size_t>(i + 2)].y == kFillGapY;
            if (nextIsGap) {
                // The column before a gap keeps its own point, and nothing more.
                ASSERT_TRUE(scene.mathAt(x, low.y));
                continue;
            }
            if (scene.points->math[static_cast<std::size_t>(i + 2)].y != low.y) continue;  // a crossing column
            ++drawn;
            ASSERT_TRUE(low.y == above || low.y == below) << low.y;
            ASSERT_TRUE(scene.mathAt(x, low.y));
            ASSERT_EQ(scene.mathPixelsInColumn(x), 1);
        }
        EXPECT_GT(gaps, 10);
        EXPECT_GT(drawn, 400);
    }
}

// A live frame takes the last math trace away with the channels' ones: it
// equals the whole frame drawn afresh, gaps and all.
TEST(MathTraceTest, LiveFrameTakesTheLastMathTraceAway) {
    MathScene scene;
    scene.math.operation = MathOperation::Quotient;
    for (const double shift : {0.0, 0.4, -0.7}) {
        SCOPED_TRACE(shift);
        scene.place([shift](std::uint64_t row, std::uint32_t c) {
            if (c == 0) return stored(2.0 + shift + std::sin(static_cast<double>(row) * 0.003));
            return stored(row % 900 < 150 ? 0.0 : 1.0 + shift);
        });
        scene.fill(1000);
        const bool liveOnly = scene.renderer.drawLiveFrame(scene.frame, scene.background, scene.input(), shift != 0.0);
        EXPECT_EQ(liveOnly, shift != 0.0);
        GraphRenderer whole;
        QImage expected(scene.frame.size(), QImage::Format_RGB32);
        whole.loadTrace(0, scene.points->channel[0].data(), static_cast<std::size_t>(scene.pointCount));
        whole.loadTrace(1, scene.points->channel[1].data(), static_cast<std::size_t>(scene.pointCount));
        whole.loadMathTrace(scene.points->math.data(), static_cast<std::size_t>(scene.pointCount));
        whole.drawFrame(expected, scene.background, scene.input());
        ASSERT_EQ(scene.frame, expected);
    }
}

TEST(MathTraceTest, LabelBoxShowsTheNameAndTheDivisionWithItsUnit) {
    MathScene scene;
    scene.view.channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);
    scene.place([](std::uint64_t, std::uint32_t c) { return stored(c == 0 ? 12.0 : 0.05); });
    scene.math.operation = MathOperation::Product;
    scene.math.unitsPerDiv = 2.0;
    scene.math.setName("Teljesítmény");
    scene.fill(1000);
    scene.draw();
    const int k = mathLabelBox(2);
    ASSERT_EQ(k, 2);
    const Rect& box = scene.layout.labelBox(k);

    // The name as the label font writes it, at the box's left + 5 and its top.
    const QFont font = programFont(kFontArialBlack, std::max(1, scene.layout.fontLarge()));
    QImage expected(scene.frame.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    TextSlot name;
    name.set(scene.math.nameText(), TextSlot::Encoding::Utf8, font, 1, &expected);
    {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(QColor(colourOf(kMathColour)));
        name.drawTopLeft(painter, box.left + 5, box.top);
    }
    const int nameRows = static_cast<int>(QFontMetricsF(font, &expected).height());
    int ink = 0;
    for (int y = box.top + 3; y < box.top + nameRows; ++y) {
        for (int x = box.left + 3; x < box.right - 3; ++x) {
            ASSERT_EQ(scene.frame.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            ink += (expected.pixel(x, y) & 0xFFFFFFu) != 0;
        }
    }
    EXPECT_GT(ink, 50);
    // Under it "2 W/div", and the scale box's number, in the math colour.
    EXPECT_GT(scene.mathPixelsIn(Rect{box.left, box.top + nameRows, box.right - 3, box.bottom - 3}), 10);
    EXPECT_GT(scene.mathPixelsIn(scene.layout.scaleBox(k)), 5);

    // Off: no pixel of its colour anywhere, and its box stays an empty frame.
    scene.math.enabled = false;
    scene.draw();
    EXPECT_EQ(scene.mathPixelsIn(Rect{0, 0, scene.frame.width(), scene.frame.height()}), 0);
}

// A 12 V supply switched through a load: the voltage channel (channel 1)
// and a 10 mV/A current clamp on the same circuit (channel 2), from the
// simulated logger's waveforms; the math channel is their product in watts.
TEST(MathTraceTest, PowerOfAVoltageAndACurrentClampIsDrawnAndSaved) {
    MathScene scene;
    sim::ChannelSignal voltage({sim::signalTerm(sim::Waveform::Square, 6.0, 6.0, 50.0, 0.4),
                                sim::signalTerm(sim::Waveform::Noise, 0.05, 0.0)});
    sim::ChannelSignal current({sim::signalTerm(sim::Waveform::Square, 0.04, 0.04, 50.0, 0.4),
                                sim::signalTerm(sim::Waveform::Sawtooth, 0.01, 0.0, 50.0)});
    constexpr double kRowSeconds = 4e-6;  // 500000 samples a second shared by two channels
    scene.place([&](std::uint64_t row, std::uint32_t c) {
        const double t = static_cast<double>(row) * kRowSeconds;
        return stored(c == 0 ? voltage.volts(t) : current.volts(t));
    });
    scene.view.channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);
    scene.view.channels[0].voltsPerDiv = 5.0;
    scene.view.channels[1].voltsPerDiv = 0.02;  // 2 A/div
    view::moveZeroLine(scene.view, scene.layout, 0, scene.layout.plot().top + 300);
    view::moveZeroLine(scene.view, scene.layout, 1, scene.layout.plot().top + 420);
    scene.math.operation = MathOperation::Product;
    scene.math.setName("P = U×I");
    scene.math.unitsPerDiv = 50.0;
    scene.math.zeroY = scene.layout.plot().top + 200;
    scene.view.selectedChannel = kMathChannelIndex;
    scene.view.cursorAY = 60;
    scene.view.cursorBY = 200;
    scene.cursorsShown = true;
    scene.fill(5000);
    scene.draw();
    EXPECT_GT(scene.mathPixelsIn(scene.layout.plot()), 500);
    // With KVX_SHOTS_DIR set, the pane is saved there to be looked at.
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
        scene.frame.save(dir + QStringLiteral("/math-trace.png"));
}

}  // namespace
}  // namespace kvx
