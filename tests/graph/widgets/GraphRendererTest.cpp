// Drawing of the time graph: background layer, traces, markers, labels, track.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

#include "graph/CGraphLayout.h"
#include "types/ChannelView.h"
#include "graph/GraphColours.h"
#include "graph/GraphViewState.h"
#include "graph/TriggerMarkers.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/GraphRenderer.h"
#include "graph/widgets/ScaleFont.h"
#include "widgets/SyntheticTrace.h"

namespace kvx {
namespace {

QRgb rgbOf(std::uint32_t colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
QRgb colour(std::uint32_t c) { return rgbOf(c) & 0xFFFFFFu; }

// Counts pixels of exactly `c` inside a rectangle.
int countColour(const QImage& image, const Rect& r, std::uint32_t c) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y) {
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) {
            if (pixel(image, x, y) == colour(c)) ++n;
        }
    }
    return n;
}

// A graph of W x H after the default view, with a renderer, its two images and sine traces.
class GraphScene {
public:
    GraphScene(int width, int height, int channelCount) : channelCount(channelCount) {
        layout.layout(width, height);
        view.timeTrack.init(layout.track(), view.usPerDivision());
        view::defaultView(view, layout, nullptr, nullptr);
        background = QImage(width, height, QImage::Format_RGB32);
        frame = QImage(width, height, QImage::Format_RGB32);
        renderer.drawBackground(background, layout);
    }

    // A sine of 2.5 V (1.25 divisions at 2 V/div) on every channel, each with its own period.
    void loadSines() {
        for (int k = 0; k < channelCount; ++k) loadSine(k, 2.5, 120.0 + 40.0 * k, 0.4 * k);
    }
    void loadSine(int k, double amplitude, double period, double phase) {
        traces[static_cast<std::size_t>(k)] =
            testing::sineTrace(layout, view.channels[static_cast<std::size_t>(k)], amplitude, period, phase);
        const auto& points = traces[static_cast<std::size_t>(k)];
        renderer.loadTrace(k, points.data(), points.size());
        pointCount = static_cast<int>(points.size());
    }

    void draw() {
        FrameInput input;
        input.layout = &layout;
        input.view = &view;
        input.channelCount = channelCount;
        input.pointCount = pointCount;
        input.totalAcquiredTimeUs = totalTime;
        input.cursorsShown = cursorsShown;
        renderer.drawFrame(frame, background, input);
    }
    bool cursorsShown = false;

    CGraphLayout layout;
    GraphViewState view;
    GraphRenderer renderer;
    QImage background;
    QImage frame;
    int channelCount;
    int pointCount = 0;
    std::uint64_t totalTime = 0;
    std::array<std::vector<testing::TracePoint>, 8> traces;
};

struct ClientSize {
    int width;
    int height;
};

class BackgroundLayerTest : public ::testing::TestWithParam<ClientSize> {};

TEST_P(BackgroundLayerTest, GridLinesAndTicksLieAtTheDivisionsInTheGridColour) {
    GraphScene scene(GetParam().width, GetParam().height, 8);
    const QImage& bg = scene.background;
    const Rect& p = scene.layout.plot();
    const int dy = p.height() / 8;
    const int dx = p.width() / 10;
    const QRgb grid = colour(graphcolour::kGrid);
    // Nine horizontal lines, from plot.left up to and including plot.right.
    for (int i = 0; i <= 8; ++i) {
        const int y = p.top + i * dy;
        EXPECT_EQ(pixel(bg, p.left + dx / 2 + 1, y), grid) << "row " << i;
        EXPECT_EQ(pixel(bg, p.right, y), grid) << "row " << i;
        EXPECT_EQ(pixel(bg, p.right + 1, y), 0u) << "row " << i;
    }
    // Eleven vertical lines, from plot.top to plot.bottom - 1.
    for (int i = 0; i <= 10; ++i) {
        const int x = p.left + i * dx;
        EXPECT_EQ(pixel(bg, x, p.top + dy / 2 + 1), grid) << "column " << i;
        EXPECT_EQ(pixel(bg, x, p.bottom - 1), grid) << "column " << i;
    }
    // Minor ticks: five per division, six pixels long on the border, eleven on the centre axes.
    const int cx = (p.left + p.right) / 2;
    const int cy = (p.top + p.bottom) / 2;
    const int tickY = p.top + 3 * (p.height() / 40);  // not on a division line
    EXPECT_EQ(pixel(bg, p.left + 5, tickY), grid);
    EXPECT_EQ(pixel(bg, p.left + 6, tickY), 0u);
    EXPECT_EQ(pixel(bg, p.right - 5, tickY), grid);
    EXPECT_EQ(pixel(bg, p.right - 6, tickY), 0u);
    EXPECT_EQ(pixel(bg, cx - 5, tickY), grid);
    EXPECT_EQ(pixel(bg, cx + 5, tickY), grid);
    EXPECT_EQ(pixel(bg, cx + 6, tickY), 0u);
    const int tickX = p.left + 3 * (p.width() / 50);
    EXPECT_EQ(pixel(bg, tickX, p.top + 5), grid);
    EXPECT_EQ(pixel(bg, tickX, p.top + 6), 0u);
    EXPECT_EQ(pixel(bg, tickX, p.bottom - 5), grid);
    EXPECT_EQ(pixel(bg, tickX, p.bottom - 6), 0u);
    EXPECT_EQ(pixel(bg, tickX, cy - 5), grid);
    EXPECT_EQ(pixel(bg, tickX, cy + 5), grid);
    EXPECT_EQ(pixel(bg, tickX, cy + 6), 0u);
    // Inside a division, away from every line and tick: black.
    EXPECT_EQ(pixel(bg, p.left + dx + dx / 2 + 2, p.top + dy + dy / 2 + 2), 0u);
}

TEST_P(BackgroundLayerTest, FramesBoxesAndTimeBaseBoxAreDrawnInTheFrameColour) {
    GraphScene scene(GetParam().width, GetParam().height, 8);
    const QImage& bg = scene.background;
    const CGraphLayout& l = scene.layout;
    const QRgb frameColour = colour(graphcolour::kFrame);
    const Rect& f = l.frame();
    const int midY = (f.top + f.bottom) / 2;
    // The 3-pixel outline runs along the first and last pixel rows and columns.
    for (int d = -1; d <= 1; ++d) {
        EXPECT_EQ(pixel(bg, f.left + d, midY), frameColour);
        EXPECT_EQ(pixel(bg, f.right - 1 + d, midY), frameColour);
    }
    EXPECT_EQ(pixel(bg, (f.left + f.right) / 2, f.top), frameColour);
    EXPECT_EQ(pixel(bg, (f.left + f.right) / 2, f.bottom - 1), frameColour);
    EXPECT_EQ(pixel(bg, l.leftPanel().left, midY), frameColour);
    for (int k = 0; k < 8; ++k) {
        const Rect& box = l.labelBox(k);
        EXPECT_EQ(pixel(bg, (box.left + box.right) / 2, box.top), frameColour) << k;
        EXPECT_EQ(pixel(bg, (box.left + box.right) / 2, (box.top + box.bottom) / 2), 0u) << k;
        // The up chevron's tip at the box's centre, a third of the height from the top.
        const Rect& up = l.scaleUp(k);
        EXPECT_EQ(pixel(bg, (up.left + up.right) / 2, up.top + up.height() / 3), frameColour) << k;
        const Rect& down = l.scaleDown(k);
        EXPECT_EQ(pixel(bg, (down.left + down.right) / 2, down.bottom - down.height() / 3), frameColour) << k;
    }
    const Rect& tb = l.timeBaseBox();
    const int tbMid = (tb.top + tb.bottom) / 2;
    EXPECT_EQ(pixel(bg, tb.left + 30, tbMid), frameColour);
    EXPECT_EQ(pixel(bg, tb.right - 30, tbMid), frameColour);
    EXPECT_EQ(pixel(bg, tb.right - 8, tbMid), frameColour);  // arrow tips
    EXPECT_EQ(pixel(bg, tb.left + 8, tbMid), frameColour);
    EXPECT_EQ(pixel(bg, (tb.left + tb.right) / 2, tbMid), 0u);
    // Outside every box: black.
    EXPECT_EQ(pixel(bg, 3, 3), 0u);
    EXPECT_EQ(pixel(bg, f.right + 5, f.bottom + 2), 0u);
}

INSTANTIATE_TEST_SUITE_P(ClientSizes, BackgroundLayerTest,
                         ::testing::Values(ClientSize{1024, 768}, ClientSize{1280, 1024}, ClientSize{1920, 1080}));

TEST(GraphRenderer, KnownSineIsDrawnInTheChannelColourInsideThePlotOnly) {
    GraphScene scene(1024, 768, 1);
    // A sine of 5 V at 2 V/div runs past the plot top for channel 1 (zero line 3.5 divisions up).
    scene.loadSine(0, 5.0, 200.0, 0.0);
    scene.draw();
    const QRgb red = colour(scene.view.channels[0].colour);
    const Rect& p = scene.layout.plot();
    int inside = 0;
    int checked = 0;
    for (const auto& point : scene.traces[0]) {
        if (point.y < p.top || point.y > p.bottom) continue;
        ++checked;
        if (pixel(scene.frame, point.x, point.y) == red) ++inside;
    }
    ASSERT_GT(checked, 200);
    // Every point inside the plot is drawn, but the polyline's very last one.
    EXPECT_GE(inside, checked - 1);
    // Nothing of the trace spills over the plot's edges (the trigger time
    // marker above the plot is drawn in the selected channel's colour too).
    const int marker = scene.view.triggerTimeMarkerX;
    EXPECT_EQ(countColour(scene.frame, Rect{p.left, 0, marker - 6, p.top}, scene.view.channels[0].colour), 0);
    EXPECT_EQ(countColour(scene.frame, Rect{marker + 7, 0, p.right, p.top}, scene.view.channels[0].colour), 0);
    EXPECT_GT(countColour(scene.frame, p, scene.view.channels[0].colour), 500);
}

// The level marker in the source's colour in its strip (an arrow at the edge
// when the level lies beyond the plot), the time marker's grey line down the
// plot, and the dragged markers' lines across and along the plot.
TEST(GraphRenderer, TriggerMarkersAndTheirDragLines) {
    GraphScene scene(1024, 768, 2);
    const Rect& p = scene.layout.plot();
    const Rect& strip = scene.layout.levelStrip();
    scene.view.trigger.source = 1;
    scene.view.selectedChannel = 0;
    const std::uint32_t orange = scene.view.channels[1].colour;
    const std::uint32_t red = scene.view.channels[0].colour;
    const int y = scene.view.channels[1].zeroY - 40;
    trigger::setLevelFromY(scene.view, scene.layout, y);
    trigger::setTimeMarkerX(scene.view, scene.layout, p.left + 150);
    scene.draw();
    EXPECT_GT(countColour(scene.frame, Rect{strip.left, y - 6, strip.right, y + 7}, orange), 10);
    const int x = scene.view.triggerTimeMarkerX;
    EXPECT_EQ(pixel(scene.frame, x, (p.top + p.bottom) / 2 + 3), qRgb(80, 80, 80) & 0xFFFFFFu);
    // The time marker is the source's, as the level marker: not the selected channel's.
    const Rect triangle{x - 5, p.top - 9, x + 6, p.top - 1};
    EXPECT_GT(countColour(scene.frame, triangle, orange), 8);
    EXPECT_EQ(countColour(scene.frame, triangle, red), 0);
    EXPECT_EQ(countColour(scene.frame, Rect{p.left + 300, y, p.right, y + 1}, orange), 0);

    scene.view.levelDrag = true;
    scene.view.timeMarkerDrag = true;
    scene.draw();
    EXPECT_GE(countColour(scene.frame, Rect{p.left + 300, y, p.right - 100, y + 1}, orange), p.width() - 402);
    EXPECT_EQ(pixel(scene.frame, x, (p.top + p.bottom) / 2 + 3), colour(orange));

    // The level above the plot after a scale change: an arrow at the top edge only.
    scene.view.levelDrag = false;
    scene.view.trigger.markerY = p.top - 50;
    scene.draw();
    EXPECT_GT(countColour(scene.frame, Rect{strip.left, p.top - 5, strip.right, p.top + 2}, orange), 3);
    EXPECT_EQ(countColour(scene.frame, Rect{strip.left, p.top + 3, strip.right, p.bottom}, orange), 0);

    scene.view.trigger.enabled = false;
    scene.draw();
    EXPECT_EQ(countColour(scene.frame, strip, orange), 0);
}

// What the channel properties' OK writes shows at the next frame: the new
// colour on the trace, the zero marker and the label, none of the old one left.
TEST(GraphRenderer, RecolouredChannelShowsItsNewColourAtTheNextFrame) {
    GraphScene scene(1024, 768, 4);
    scene.loadSines();
    scene.draw();
    const std::uint32_t old = scene.view.channels[2].colour;
    ASSERT_GT(countColour(scene.frame, scene.layout.plot(), old), 500);
    const std::uint32_t fresh = rgbColour(10, 200, 90);
    scene.view.channels[2].colour = fresh;
    scene.draw();
    EXPECT_EQ(countColour(scene.frame, scene.layout.client(), old), 0);
    EXPECT_GT(countColour(scene.frame, scene.layout.plot(), fresh), 500);
    EXPECT_GT(countColour(scene.frame, scene.layout.zeroStrip(), fresh), 10);
    EXPECT_GT(countColour(scene.frame, scene.layout.labelBox(2), fresh), 0);
}

TEST(GraphRenderer, HiddenChannelDrawsNoTraceNoMarkerButGreyTexts) {
    GraphScene scene(1024, 768, 2);
    scene.loadSines();
    scene.view.channels[1].visible = 0;
    scene.draw();
    const std::uint32_t orange = scene.view.channels[1].colour;
    EXPECT_EQ(countColour(scene.frame, scene.layout.client(), orange), 0);
    EXPECT_GT(countColour(scene.frame, scene.layout.plot(), scene.view.channels[0].colour), 500);
    // Its short name is still written, in grey that never gets brighter than (40, 40, 40).
    const Rect& box = scene.layout.nameArea(1);
    int written = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left + 4; x < box.right; ++x) {
            const QColor c = QColor::fromRgb(scene.frame.pixel(x, y));
            if (c.red() + c.green() + c.blue() > 0 && c != QColor(60, 60, 60)) {
                ++written;
                EXPECT_LE(std::max({c.red(), c.green(), c.blue()}), 40) << x << "," << y;
            }
        }
    }
    EXPECT_GT(written, 20);
}

TEST(GraphRenderer, OnlyTheChannelsOfTheModeGetTracesMarkersAndLabels) {
    GraphScene scene(1024, 768, 2);
    scene.loadSines();
    scene.draw();
    for (int k = 2; k < 8; ++k) {
        EXPECT_EQ(countColour(scene.frame, scene.layout.client(), scene.view.channels[k].colour), 0) << k;
        // The label box stays an empty frame: black inside its outline.
        const Rect& box = scene.layout.labelBox(k);
        const Rect inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
        EXPECT_EQ(countColour(scene.frame, inner, graphcolour::kBackground), inner.width() * inner.height()) << k;
    }
    for (int k = 0; k < 2; ++k) {
        const ChannelView& ch = scene.view.channels[k];
        const Rect& strip = scene.layout.zeroStrip();
        EXPECT_EQ(pixel(scene.frame, strip.left + 2, ch.zeroY), colour(ch.colour)) << k;
    }
}

TEST(GraphRenderer, SelectedChannelIsDrawnLastOverTheOthers) {
    for (int selected : {0, 1}) {
        GraphScene scene(1024, 768, 2);
        // The same flat line at the plot centre for both channels.
        for (auto& ch : scene.view.channels) ch.zeroY = (scene.layout.plot().top + scene.layout.plot().bottom) / 2;
        scene.loadSine(0, 0.0, 100.0, 0.0);
        scene.loadSine(1, 0.0, 100.0, 0.0);
        scene.view.selectedChannel = selected;
        scene.draw();
        const auto& point = scene.traces[0][100];
        EXPECT_EQ(pixel(scene.frame, point.x, point.y), colour(scene.view.channels[selected].colour)) << selected;
        const Rect& strip = scene.layout.zeroStrip();
        EXPECT_EQ(pixel(scene.frame, strip.left + 2, point.y), colour(scene.view.channels[selected].colour));
        // The selected label box is filled with the grid grey.
        const Rect& box = scene.layout.labelBox(selected);
        EXPECT_EQ(pixel(scene.frame, box.right - 3, box.bottom - 3), colour(graphcolour::kGrid));
        const Rect& other = scene.layout.labelBox(1 - selected);
        EXPECT_EQ(pixel(scene.frame, other.right - 3, other.bottom - 3), 0u);
    }
}

TEST(GraphRenderer, DraggedZeroMarkerShowsItsLineAndOffsetValue) {
    GraphScene scene(1024, 768, 2);
    const ChannelView& ch = scene.view.channels[1];
    const Rect& p = scene.layout.plot();
    const Rect valueArea{p.right - 120, ch.zeroY - 40, p.right, ch.zeroY};
    scene.draw();
    EXPECT_EQ(pixel(scene.frame, (p.left + p.right) / 2 + 3, ch.zeroY), 0u);
    EXPECT_EQ(countColour(scene.frame, valueArea, ch.colour), 0);

    scene.view.zeroDrag[1] = true;
    scene.draw();
    // A line in the channel's colour across the plot at its zero line...
    EXPECT_EQ(pixel(scene.frame, p.left + 3, ch.zeroY), colour(ch.colour));
    EXPECT_EQ(pixel(scene.frame, p.right - 1, ch.zeroY), colour(ch.colour));
    // ...and the offset ("   5.00 V") right-aligned above it near the plot's right edge.
    int ink = 0;
    for (int y = valueArea.top; y < valueArea.bottom - 1; ++y) {
        for (int x = valueArea.left; x < valueArea.right; ++x) {
            const QColor c = QColor::fromRgb(scene.frame.pixel(x, y));
            ink += c.red() > 120 && c.green() > 60 && c.blue() < 40;  // orange ink, smoothed edges included
        }
    }
    EXPECT_GT(ink, 30);
    EXPECT_EQ(countColour(scene.frame, Rect{p.right - 1, valueArea.top, p.right + 1, valueArea.bottom - 1}, ch.colour),
              0)
        << "nothing right of plot.right - 2";
}

TEST(GraphRenderer, NoPointsNoTraces) {
    GraphScene scene(1024, 768, 8);
    scene.loadSines();
    scene.pointCount = 0;
    scene.draw();
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(countColour(scene.frame, scene.layout.plot(), scene.view.channels[k].colour), 0) << k;
    }
}

TEST(GraphRenderer, DotsOnlySetsThePointsWithoutJoiningThem) {
    GraphScene scene(1024, 768, 1);
    scene.loadSine(0, 2.5, 100.0, 0.0);
    const std::uint32_t red = scene.view.channels[0].colour;
    scene.draw();
    const int joined = countColour(scene.frame, scene.layout.plot(), red);
    scene.view.dotsOnly = true;
    scene.draw();
    const int dots = countColour(scene.frame, scene.layout.plot(), red);
    EXPECT_LT(dots, joined);
    const Rect& p = scene.layout.plot();
    for (const auto& point : scene.traces[0]) {
        if (p.contains(point.x, point.y)) {
            EXPECT_EQ(pixel(scene.frame, point.x, point.y), colour(red));
        }
    }
    // A steep stretch: the pixels between a column's minimum and maximum stay unset.
    const auto& a = scene.traces[0][50];   // the sine's steepest part is near column 0, 50, 100 ...
    const auto& b = scene.traces[0][51];
    if (std::abs(a.y - b.y) > 2) {
        EXPECT_NE(pixel(scene.frame, a.x, (a.y + b.y) / 2), colour(red));
    }
}

TEST(GraphRenderer, ThumbIsInvertedAndRecordedPartShowsTheWave) {
    GraphScene scene(1024, 768, 1);
    scene.view.timeTrack.setDataExtent(scene.view.timeTrack.axisLength() / 2);
    scene.view.timeTrack.setPosition(scene.view.timeTrack.axisLength() / 4);
    scene.draw();
    const CTimeTrack::Snapshot track = scene.view.timeTrack.snapshot();
    const Rect& thumb = track.thumbRect;
    ASSERT_FALSE(thumb.isEmpty());
    // The thumb lies in the recorded half; the wave's black ground turns white under it,
    // the orange wave turns to its inverse (0, 127, 255).
    int white = 0;
    int inverseWave = 0;
    for (int y = thumb.top; y < thumb.bottom; ++y) {
        for (int x = thumb.left; x < thumb.right; ++x) {
            const QRgb c = pixel(scene.frame, x, y);
            white += c == 0xFFFFFFu;
            inverseWave += c == qRgb(0, 127, 255) % 0x1000000u;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(inverseWave, 0);
    // Beyond the recorded part the track is black; the wave shows before it.
    const Rect& r = track.trackRect;
    EXPECT_EQ(countColour(scene.frame, Rect{r.left + track.recordedWidth + 2, r.top + 1, r.right - 1, r.bottom - 1},
                          graphcolour::kTrackWave),
              0);
    EXPECT_GT(countColour(scene.frame, Rect{r.left + 1, r.top + 1, thumb.left, r.bottom - 1}, graphcolour::kTrackWave),
              10);
    // Step buttons are filled grey.
    const Rect& b1 = scene.layout.stepBack1();
    EXPECT_EQ(pixel(scene.frame, b1.left + 2, b1.top + 2), colour(graphcolour::kButtonFill));
}

TEST(GraphRenderer, RedrawOfAnUnchangedFrameGivesTheSamePicture) {
    GraphScene scene(1280, 1024, 8);
    scene.loadSines();
    scene.totalTime = 3723000456ull;
    scene.draw();
    const QImage first = scene.frame.copy();
    scene.draw();
    EXPECT_EQ(first, scene.frame);
}

TEST(ScaleFont, LargestFittingSizeAndAnEndForTinyBoxes) {
    QImage device(10, 10, QImage::Format_RGB32);
    CGraphLayout layout;  // 1024 x 768
    const ScaleFont::Choice choice = ScaleFont::find(layout.scaleBox(0), &device);
    EXPECT_TRUE(choice.fits);
    EXPECT_TRUE(ScaleFont::fitsBox(choice.font, layout.scaleBox(0), &device));
    if (choice.tenthsOfPoint < ScaleFont::kLargestSize) {
        const int next = choice.tenthsOfPoint + 1;
        const QString face = next > 100 ? QStringLiteral("Arial Black") : QStringLiteral("Arial");
        QFont bigger = choice.font;
        bigger.setFamily(face);
        bigger.setWeight(next > 100 ? QFont::Black : QFont::Normal);
        bigger.setPointSizeF(next / 10.0);
        EXPECT_FALSE(ScaleFont::fitsBox(bigger, layout.scaleBox(0), &device));
    }
    const ScaleFont::Choice tiny = ScaleFont::find(Rect{0, 0, 3, 2}, &device);
    EXPECT_FALSE(tiny.fits);
    EXPECT_EQ(tiny.tenthsOfPoint, ScaleFont::kSmallestSize);
}

// With KVX_SHOTS_DIR set, full frames with eight live sines are saved there to be looked at.
TEST(GraphRenderer, CursorLinesCrossThePlotInTheirColours) {
    GraphScene scene(1024, 768, 8);
    scene.cursorsShown = true;
    scene.draw();
    const Rect& plot = scene.layout.plot();
    const QRgb a = scene.frame.pixel(plot.left + scene.view.cursorAX, plot.top + 5);
    const QRgb b = scene.frame.pixel(plot.left + scene.view.cursorBX, plot.bottom - 5);
    EXPECT_EQ(qRed(a), 250);
    EXPECT_EQ(qBlue(a), 250);
    EXPECT_EQ(qRed(b), 250);
    EXPECT_EQ(qBlue(b), 0);
    EXPECT_EQ(scene.frame.pixel(plot.left + 3, plot.top + scene.view.cursorBY), b);
    scene.cursorsShown = false;
    scene.draw();
    EXPECT_NE(scene.frame.pixel(plot.left + scene.view.cursorAX, plot.top + 5), a);
}

// The cursor readouts of a channel with a probe end with its unit: "°C" (not
// ASCII, laid out by the painter) reaches further right than "V" after the same numbers.
TEST(GraphRenderer, CursorReadoutsEndWithTheProbesUnit) {
    auto rightmostInk = [](const Probe& probe) {
        GraphScene scene(1024, 768, 2);
        scene.view.selectedChannel = 0;
        setProbe(scene.view.channels[0], probe);
        scene.cursorsShown = true;
        scene.draw();
        const std::uint32_t ink = scene.view.channels[0].colour;
        const Rect column{scene.layout.readoutX(), 0, scene.layout.client().right, scene.layout.client().bottom};
        int right = -1;
        for (int y = column.top; y < column.bottom; ++y)
            for (int x = column.left; x < column.right; ++x) {
                const QColor c = QColor::fromRgb(scene.frame.pixel(x, y));
                const QColor want = QColor::fromRgb(colour(ink));
                if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 90)
                    right = std::max(right, x);
            }
        if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
            scene.frame.save(QStringLiteral("%1/readouts_%2.png").arg(dir).arg(probe.unitText().size()));
        return right;
    };
    const int volts = rightmostInk(Probe{});
    const int celsius = rightmostInk(customProbe(1.0, 0.0, "°C"));
    ASSERT_GT(volts, 0) << "the readouts are drawn in the selected channel's colour";
    EXPECT_GT(celsius, volts + 3);
}

TEST(GraphRenderer, FullFrameShots) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KVX_SHOTS_DIR not set";
    for (const ClientSize size : {ClientSize{1024, 768}, ClientSize{1920, 1080}}) {
        GraphScene scene(size.width, size.height, 8);
        scene.loadSines();
        scene.view.selectedChannel = 2;
        scene.view.channels[5].visible = 0;
        scene.view.zeroDrag[2] = true;  // the selected channel's marker is being dragged
        scene.totalTime = 3723000456ull;
        scene.view.timeTrack.setDataExtent(scene.view.timeTrack.axisLength() / 3);
        scene.view.timeTrack.followEnd();
        scene.cursorsShown = true;
        scene.draw();
        const QString name = QStringLiteral("%1/graph_%2x%3.png").arg(dir).arg(size.width).arg(size.height);
        EXPECT_TRUE(scene.frame.save(name)) << name.toStdString();
    }
}

}  // namespace
}  // namespace kvx
