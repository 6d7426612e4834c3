/*
 * Checks the pixel geometry of the graph window: layout() turns a client size into rectangles, and
 * hitTest() searches a fixed-order table of some of them. One client of 1024 x 768 is worked out
 * in full, and sweeps over many sizes then check the rules that must hold everywhere, such as
 * whole grid divisions and no inverted rectangle. The object keeps its last valid layout, its row
 * count and its splitter ratio between calls, so tests that must start from the default build a
 * new one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graph/CGraphLayout.h"

namespace kvx {
namespace {

// Every rectangle the layout hands out, for checks over all of them.
std::vector<Rect> allRects(const CGraphLayout& l) {
    // Includes the hit table as well, although it repeats many of these rectangles, so that a
    // stale or wrong copy in the table is caught too.
    std::vector<Rect> v{l.leftPanel(), l.plot(),      l.graphArea(), l.frame(),           l.splitter(),
                        l.obdArea(),   l.stepBack1(), l.stepBack4(), l.track(),           l.stepFwd4(),
                        l.stepFwd1(),  l.zeroStrip(), l.levelStrip(), l.timeMarkerStrip(), l.timeBaseBox()};
    // Goes through all eight rows, not just the visible ones, as rows beyond the visible count are
    // laid out as well.
    for (int k = 0; k < 8; ++k) {
        for (const Rect& r : {l.labelBox(k), l.nameArea(k), l.scaleUp(k), l.scaleDown(k), l.scaleBox(k),
                              l.obdRow(k).row, l.obdRow(k).label, l.obdRow(k).graph, l.obdRow(k).inner})
            v.push_back(r);
    }
    v.insert(v.end(), l.hitTable().begin(), l.hitTable().end());
    return v;
}

TEST(GraphLayout, At1024x768GivesTheWorkedExample) {
    CGraphLayout l;
    ASSERT_TRUE(l.layout(1024, 768));
    // 4 x 1024 / 6 = 682 in whole numbers; less 24 this is 658, which holds 13 divisions of 50
    // pixels, so 650.
    EXPECT_EQ(l.plotWidth(), 650);
    EXPECT_EQ(l.plotHeight(), 480);
    EXPECT_EQ(l.plot(), (Rect{192, 22, 842, 502}));
    // The frame is the plot widened by 12 pixels on each side: 192 - 12 = 180 and 842 + 12 = 854.
    EXPECT_EQ(l.frame(), (Rect{180, 10, 854, 514}));
    EXPECT_EQ(l.graphArea(), (Rect{10, 10, 854, 514}));
    EXPECT_EQ(l.leftPanel(), (Rect{10, 10, 180, 514}));
    EXPECT_EQ(l.splitter(), (Rect{10, 512, 854, 516}));
    // The eight label boxes share the frame height: 504 / 8 = 63, so box 0 ends at 73 and box 7
    // starts at 10 + 7 x 63 = 451.
    EXPECT_EQ(l.labelBox(0), (Rect{10, 10, 150, 73}));
    EXPECT_EQ(l.nameArea(0), (Rect{12, 12, 148, 39}));
    EXPECT_EQ(l.scaleUp(0), (Rect{150, 10, 180, 30}));
    EXPECT_EQ(l.scaleBox(0), (Rect{150, 30, 180, 53}));
    EXPECT_EQ(l.scaleDown(0), (Rect{150, 53, 180, 73}));
    EXPECT_EQ(l.labelBox(7), (Rect{10, 451, 150, 514}));  // band height 63
    EXPECT_EQ(l.stepBack1(), (Rect{180, 519, 200, 539}));
    EXPECT_EQ(l.stepBack4(), (Rect{200, 519, 220, 539}));
    // The track is what the four 20-pixel buttons leave of the frame width: 180 + 40 = 220 to 854
    // - 40 = 814.
    EXPECT_EQ(l.track(), (Rect{220, 519, 814, 539}));
    EXPECT_EQ(l.stepFwd4(), (Rect{814, 519, 834, 539}));
    EXPECT_EQ(l.stepFwd1(), (Rect{834, 519, 854, 539}));
    EXPECT_EQ(l.timeBaseBox(), (Rect{10, 519, 176, 539}));
    EXPECT_EQ(l.obdArea(), (Rect{10, 544, 854, 758}));
    // The area is 758 - 544 = 214 pixels high and shows three rows: 214 / 3 = 71, with one pixel
    // left over.
    EXPECT_EQ(l.obdRowHeight(), 71);
    // The inner rectangle has the same left and right edges as the plot, 192 and 842, so both
    // share one horizontal scale. It is inset by 10 pixels at the top and bottom.
    EXPECT_EQ(l.obdRow(0), (ObdRowRects{{10, 544, 854, 615}, {10, 544, 180, 615}, {180, 544, 854, 615},
                                        {192, 554, 842, 605}}));
    EXPECT_EQ(l.obdRow(7).row, (Rect{10, 1041, 854, 1112}));  // laid out below the window
    EXPECT_EQ(l.zeroStrip(), (Rect{843, 10, 854, 502}));
    EXPECT_EQ(l.timeMarkerStrip(), (Rect{181, 10, 853, 22}));
    EXPECT_EQ(l.levelStrip(), (Rect{181, 10, 192, 514}));
    EXPECT_EQ(l.fontLarge(), 128);
    EXPECT_EQ(l.fontMedium(), 109);
    EXPECT_EQ(l.readoutX(), 867);
}

// The constructor already lays out a full window, so the rectangles can be used before the first
// layout() call.
TEST(GraphLayout, CreationLayoutIs1024x768) {
    CGraphLayout l;
    EXPECT_EQ(l.client(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(l.plot(), (Rect{192, 22, 842, 502}));
    EXPECT_EQ(l.ratio(), 0.666);
    EXPECT_EQ(l.obdRowCount(), 3);
}

// 4 x 1280 / 6 - 24 = 829, cut to 16 divisions of 50 pixels, gives the width of 800.
TEST(GraphLayout, At1280x1024GivesAn800x640Plot) {
    CGraphLayout l;
    l.layout(1280, 1024);
    EXPECT_EQ(l.plotWidth(), 800);
    EXPECT_EQ(l.plotHeight(), 640);
    EXPECT_EQ(l.plot(), (Rect{235, 22, 1035, 662}));
}

// The position in the table is the number hitTest() reports, so reordering entries changes the
// meaning of every hit code after them.
TEST(GraphLayout, HitTableHoldsTheRectanglesInItsFixedOrder) {
    CGraphLayout l;
    const auto& t = l.hitTable();
    EXPECT_EQ(t[0], l.plot());
    EXPECT_EQ(t[1], l.stepBack1());
    EXPECT_EQ(t[2], l.stepBack4());
    EXPECT_EQ(t[3], l.track());
    EXPECT_EQ(t[4], l.stepFwd4());
    EXPECT_EQ(t[5], l.stepFwd1());
    EXPECT_EQ(t[6], l.zeroStrip());
    // Label boxes take 7 to 14. The scale buttons alternate up and down from 16 to 31, and the OBD
    // rows alternate label and inner area from 32 to 47, which is why a row's code is its base
    // plus 2k.
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<std::size_t>(k);
        EXPECT_EQ(t[7 + i], l.labelBox(k));
        EXPECT_EQ(t[16 + 2 * i], l.scaleUp(k));
        EXPECT_EQ(t[17 + 2 * i], l.scaleDown(k));
        EXPECT_EQ(t[32 + 2 * i], l.obdRow(k).label);
        EXPECT_EQ(t[33 + 2 * i], l.obdRow(k).inner);
    }
    EXPECT_EQ(t[15], l.timeBaseBox());
    EXPECT_EQ(t[48], l.timeMarkerStrip());
    EXPECT_EQ(t[49], l.splitter());
    EXPECT_EQ(t[50], l.levelStrip());
    EXPECT_EQ(t[51], (Rect{4000, 4000, 4010, 4010}));
}

// Left and top edges count as inside, right and bottom edges do not: (192, 22) is in the plot,
// while x = 842 falls into the one-pixel gap before the zero strip. Where rectangles overlap, the
// lower index wins, so (845, 15) is the zero strip and not the time marker strip, and (185, 15) is
// the time marker strip and not the level strip.
TEST(GraphLayout, HitTestTakesTheFirstRectangleThatContainsThePoint) {
    CGraphLayout l;  // 1024 x 768
    struct Case {
        int x, y, expected;
    };
    // The third OBD row starts at 544 + 2 x 71 = 686, so y = 700 lies in its inner area and gives
    // the base plus 4. The point (4005, 4005) lies in the last table entry and still has to report
    // no hit.
    const Case cases[] = {
        {500, 300, hit::kPlot},       {192, 22, hit::kPlot},           {842, 300, hit::kNone},
        {190, 530, hit::kStepBack1},  {210, 530, hit::kStepBack4},     {500, 530, hit::kTrack},
        {820, 530, hit::kStepFwd4},   {840, 530, hit::kStepFwd1},      {845, 300, hit::kZeroStrip},
        {845, 15, hit::kZeroStrip},   {20, 20, hit::kLabelBox0},       {20, 460, hit::kLabelBox0 + 7},
        {20, 530, hit::kTimeBaseBox}, {160, 20, hit::kScaleUp0},       {160, 60, hit::kScaleDown0},
        {160, 500, hit::kScaleDown0 + 14}, {160, 40, hit::kNone},      {20, 560, hit::kObdRowLabel0},
        {500, 560, hit::kObdRowInner0},    {500, 546, hit::kNone},     {500, 700, hit::kObdRowInner0 + 4},
        {500, 15, hit::kTimeMarkerStrip},  {185, 15, hit::kTimeMarkerStrip}, {185, 300, hit::kLevelStrip},
        {500, 513, hit::kSplitter},   {4005, 4005, hit::kNone},        {-1, -1, hit::kNone},
    };
    for (const Case& c : cases) EXPECT_EQ(l.hitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(GraphLayout, PlotKeepsWholeDivisionsAndNoRectangleInvertsAtAnySize) {
    CGraphLayout l;
    // Small sizes are tried densely because the minimum plot takes effect there; larger ones are
    // sampled to keep the run short. One object is reused, so each layout must also replace the
    // previous one completely.
    for (int W = 1; W <= 3400; W += (W < 200 ? 1 : 7)) {
        for (int H = 1; H <= 1700; H += (H < 200 ? 3 : 13)) {
            ASSERT_TRUE(l.layout(W, H));
            const int pw = l.plotWidth();
            const int ph = l.plotHeight();
            ASSERT_EQ(pw % 50, 0) << W << "x" << H;
            ASSERT_EQ(ph % 40, 0) << W << "x" << H;
            // Even a client of one pixel keeps one division in each direction, so code dividing by
            // the plot size never meets zero.
            ASSERT_GE(pw, 50) << W << "x" << H;
            ASSERT_GE(ph, 40) << W << "x" << H;
            ASSERT_LE(pw, CGraphLayout::kMaxPlotWidth) << W << "x" << H;
            for (const Rect& r : allRects(l)) {
                // Equal edges are allowed: a rectangle may become empty but may not turn inside
                // out.
                ASSERT_LE(r.left, r.right) << W << "x" << H;
                ASSERT_LE(r.top, r.bottom) << W << "x" << H;
            }
        }
    }
}

TEST(GraphLayout, PlotFollowsTheFormulaUntilTheWidthCap) {
    CGraphLayout l;
    l.layout(3110, 1000);  // (4 x 3110 / 6 - 24) / 50 x 50 = 2000
    EXPECT_EQ(l.plotWidth(), 2000);
    // One pixel more gives 2074 - 24 = 2050, a 41st division, which the cap takes away again.
    l.layout(3111, 1000);
    EXPECT_EQ(l.plotWidth(), 2000);
    l.layout(5000, 1000);
    EXPECT_EQ(l.plotWidth(), 2000);
    EXPECT_EQ(l.plot().width(), 2000);
    // Going back to a smaller client shows that the cap leaves nothing behind: 1066 - 24 = 1042
    // gives 1000.
    l.layout(1600, 1000);
    EXPECT_EQ(l.plotWidth(), 1000);
}

// One zero dimension is enough to refuse the layout. The previous geometry must stay as it was,
// including the client rectangle.
TEST(GraphLayout, ZeroSizeChangesNothing) {
    CGraphLayout l;
    l.layout(1280, 1024);
    EXPECT_FALSE(l.layout(0, 500));
    EXPECT_FALSE(l.layout(500, 0));
    EXPECT_EQ(l.client(), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(l.plotWidth(), 800);
}

TEST(GraphLayout, TooLowForTheObdAreaGivesEmptyRows) {
    CGraphLayout l;
    l.layout(1024, 100);
    EXPECT_EQ(l.obdRowHeight(), 0);
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(l.obdRow(k).inner.isEmpty()) << k;
}

// The height is divided by the count after cutting: 214 / 3 = 71 and 214 / 8 = 26. Row 1 is laid
// out even when one row is shown, so its top tells the row height.
TEST(GraphLayout, ObdRowCountIsCutToOneToEight) {
    struct Case {
        int requested, count, rowHeight;
    };
    // At 1024 x 768 the OBD area is 214 pixels high.
    const Case cases[] = {{0, 1, 214}, {-3, 1, 214}, {1, 1, 214}, {3, 3, 71}, {8, 8, 26}, {9, 8, 26}};
    for (const Case& c : cases) {
        CGraphLayout l;
        l.setObdRowCount(c.requested);
        EXPECT_EQ(l.obdRowCount(), c.count) << c.requested;
        EXPECT_EQ(l.obdRowHeight(), c.rowHeight) << c.requested;
        EXPECT_EQ(l.obdRow(1).row.top, 544 + c.rowHeight);
    }
}

// The results step where y less 24 reaches a multiple of 40: 423 gives 399 and so 360, while 424
// gives exactly 400. Positions beyond the limits, even outside the window, end at the smallest or
// largest allowed height.
TEST(GraphLayout, SplitterFollowsTheMouseInFortyPixelSteps) {
    struct Case {
        int y, plotHeight;
    };
    // H = 768: the graph area may take 230.4 .. 691.2 pixels: plot heights 240 .. 640.
    const Case cases[] = {{400, 360}, {423, 360}, {424, 400}, {0, 240}, {-5000, 240}, {263, 240},
                          {264, 240}, {304, 280}, {664, 640}, {700, 640}, {100000, 640}};
    for (const Case& c : cases) {
        CGraphLayout l;
        l.moveSplitter(c.y);
        EXPECT_EQ(l.plotHeight(), c.plotHeight) << c.y;
        EXPECT_GE(l.ratio(), 0.3) << c.y;
        EXPECT_LE(l.ratio(), 0.9) << c.y;
        EXPECT_EQ(l.plotWidth(), 650) << c.y;  // the horizontal geometry stays
    }
}

// At H = 50 the ratio limits leave 15 to 45 pixels, too little for a 40-pixel division with its
// margins. The move must still return, with the ratio inside its limits. The positions are tried
// one after another on the same object, so each starts from the ratio the last one left.
TEST(GraphLayout, SplitterEndsOnSmallClientsWithoutAnAllowedStep) {
    for (int H = 1; H <= 200; ++H) {
        CGraphLayout l;
        l.layout(300, H);
        for (int y : {-100, 0, H / 2, H, 10 * H}) {
            l.moveSplitter(y);
            EXPECT_GE(l.ratio(), 0.3) << H << " " << y;
            EXPECT_LE(l.ratio(), 0.9) << H << " " << y;
        }
    }
}

}  // namespace
}  // namespace kvx
