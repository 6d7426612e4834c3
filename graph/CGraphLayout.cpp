#include "graph/CGraphLayout.h"

#include <algorithm>
#include <cmath>

namespace kvx {

namespace {
constexpr int kMargin = 10;         // around the graph area and the OBD area
constexpr int kFrameExtra = 24;     // frame minus plot, each direction
constexpr int kDivisionsX = 10;
constexpr int kDivisionsY = 8;
constexpr int kPlotWidthStep = 50;  // ten divisions of a multiple of 5 pixels
constexpr int kPlotHeightStep = 40; // eight divisions of a multiple of 5 pixels
constexpr int kScrollRowTop = 39;   // below the plot: a + 39 .. a + 59
constexpr int kScrollRowBottom = 59;
constexpr int kButtonWidth = 20;
constexpr int kObdAreaGap = 64;     // a + 64: top of the OBD area
constexpr int kObdInsetX = 12;
constexpr int kObdInsetY = 10;
constexpr int kMaxScaleBoxHeight = 20;
constexpr Rect kNeverRect{4000, 4000, 4010, 4010};
static_assert(kPlotWidthStep % kDivisionsX == 0 && kPlotHeightStep % kDivisionsY == 0);
static_assert(CGraphLayout::kMaxPlotWidth % kPlotWidthStep == 0);

Rect r(int left, int top, int right, int bottom) { return Rect{left, top, right, bottom}.normalised(); }
}  // namespace

CGraphLayout::CGraphLayout() {
    mHitTable[hit::kNever] = kNeverRect;
    layout(kCreationWidth, kCreationHeight);
}

bool CGraphLayout::layout(int W, int H) {
    if (W <= 0 || H <= 0) return false;
    mClient = Rect{0, 0, W, H};

    const int graphHeight = static_cast<int>(std::trunc(H * mRatio + 0.5));
    const int a = std::max(kPlotHeightStep, (graphHeight - kFrameExtra) / kPlotHeightStep * kPlotHeightStep);
    const int c = std::clamp(((4 * W) / 6 - kFrameExtra) / kPlotWidthStep * kPlotWidthStep, kPlotWidthStep,
                             kMaxPlotWidth);
    const int s = W / 6;
    const int b = (a + kFrameExtra) / logger::kMaxChannels;
    const int right = c + s + 34;  // right edge of frame, graph area, OBD rows
    const int bottom = a + 34;     // bottom edge of frame and graph area

    mGraphArea = r(kMargin, kMargin, right, bottom);
    mLeftPanel = r(kMargin, kMargin, s + 10, bottom);
    mFrame = r(s + 10, kMargin, right, bottom);
    mPlot = r(s + 22, 22, s + 22 + c, 22 + a);
    mSplitter = r(kMargin, a + 32, right, a + 36);
    mPlotWidth = static_cast<std::uint16_t>(c);

    const int m = std::min(b / 3, kMaxScaleBoxHeight);
    for (int k = 0; k < logger::kMaxChannels; ++k) {
        const std::size_t i = index(k);
        const int y = kMargin + k * b;
        mLabelBox[i] = r(kMargin, y, s - 20, y + b);
        mNameArea[i] = r(12, y + 2, s - 22, y + b / 2 - 2);
        mScaleUp[i] = r(s - 20, y, s + 10, y + m);
        mScaleDown[i] = r(s - 20, y + b - m, s + 10, y + b);
        mScaleBox[i] = r(s - 20, y + m, s + 10, y + b - m);
    }

    mObdArea = r(kMargin, a + kObdAreaGap, right, H - kMargin);
    // A client too low for the OBD area leaves its rows without height.
    mObdRowHeight = std::max(0, (H - (a + kFrameExtra) - 50) / mObdRowCount);
    for (int k = 0; k < logger::kMaxChannels; ++k) {
        const int t = a + kObdAreaGap + k * mObdRowHeight;
        const int rb = t + mObdRowHeight;
        mObdRows[index(k)] = ObdRowRects{r(kMargin, t, right, rb), r(kMargin, t, s + 10, rb),
                                          r(s + 10, t, right, rb),
                                          r(s + 10 + kObdInsetX, t + kObdInsetY, right - kObdInsetX, rb - kObdInsetY)};
    }

    const int rowTop = a + kScrollRowTop;
    const int rowBottom = a + kScrollRowBottom;
    mStepBack1 = r(s + 10, rowTop, s + 10 + kButtonWidth, rowBottom);
    mStepBack4 = r(s + 30, rowTop, s + 30 + kButtonWidth, rowBottom);
    mTrack = r(s + 50, rowTop, c + s - 6, rowBottom);
    mStepFwd4 = r(c + s - 6, rowTop, c + s - 6 + kButtonWidth, rowBottom);
    mStepFwd1 = r(c + s + 14, rowTop, c + s + 14 + kButtonWidth, rowBottom);
    mTimeBaseBox = r(kMargin, rowTop, s + 6, rowBottom);

    mZeroStrip = r(mPlot.right + 1, kMargin, right, mPlot.bottom);
    mTimeMarkerStrip = r(s + 11, kMargin, c + s + 33, 22);
    mLevelStrip = r(s + 11, kMargin, mPlot.left, bottom);

    mFontLarge = H / 6;
    mFontMedium = H / 7;
    fillHitTable();
    return true;
}

void CGraphLayout::fillHitTable() {
    mHitTable[hit::kPlot] = mPlot;
    mHitTable[hit::kStepBack1] = mStepBack1;
    mHitTable[hit::kStepBack4] = mStepBack4;
    mHitTable[hit::kTrack] = mTrack;
    mHitTable[hit::kStepFwd4] = mStepFwd4;
    mHitTable[hit::kStepFwd1] = mStepFwd1;
    mHitTable[hit::kZeroStrip] = mZeroStrip;
    for (int k = 0; k < logger::kMaxChannels; ++k) {
        const std::size_t i = index(k);
        mHitTable[static_cast<std::size_t>(hit::kLabelBox0 + k)] = mLabelBox[i];
        mHitTable[static_cast<std::size_t>(hit::kScaleUp0 + 2 * k)] = mScaleUp[i];
        mHitTable[static_cast<std::size_t>(hit::kScaleDown0 + 2 * k)] = mScaleDown[i];
        mHitTable[static_cast<std::size_t>(hit::kObdRowLabel0 + 2 * k)] = mObdRows[i].label;
        mHitTable[static_cast<std::size_t>(hit::kObdRowInner0 + 2 * k)] = mObdRows[i].inner;
    }
    mHitTable[hit::kTimeBaseBox] = mTimeBaseBox;
    mHitTable[hit::kTimeMarkerStrip] = mTimeMarkerStrip;
    mHitTable[hit::kSplitter] = mSplitter;
    mHitTable[hit::kLevelStrip] = mLevelStrip;
    mHitTable[hit::kNever] = kNeverRect;
}

void CGraphLayout::setObdRowCount(int n) {
    mObdRowCount = std::clamp(n, 1, logger::kMaxChannels);
    layout(mClient.width(), mClient.height());
}

void CGraphLayout::moveSplitter(int y) {
    const int H = mClient.height();
    if (H <= 0) return;
    // Graph-area share for a candidate h: the plot height it gives plus the frame.
    const auto shareOf = [H](int h) {
        return static_cast<double>(h / kPlotHeightStep * kPlotHeightStep + kFrameExtra) / H;
    };
    const auto outside = [](double share) { return share > kMaxRatio || share < kMinRatio; };
    // Far outside the client every candidate leads to the same step, so start near it.
    const int start = std::clamp(y - kFrameExtra, -kPlotHeightStep, H + kPlotHeightStep);
    int h = start;
    double share = shareOf(h);
    // Clients lower than 67 pixels have no 40-pixel step inside the range: the
    // search would swing forever, so it is bounded and the share then clamped.
    for (int tries = 2 * H + 4 * kPlotHeightStep; outside(share) && tries > 0; --tries) {
        h += share > kMaxRatio ? -1 : 1;
        share = shareOf(h);
    }
    if (outside(share)) share = std::clamp(shareOf(start), kMinRatio, kMaxRatio);
    mRatio = share;
    layout(mClient.width(), H);
}

int CGraphLayout::hitTest(int x, int y) const {
    // The last entry lies off every screen and is never a hit.
    for (std::size_t i = 0; i < static_cast<std::size_t>(hit::kNever); ++i)
        if (mHitTable[i].contains(x, y)) return static_cast<int>(i);
    return hit::kNone;
}

}  // namespace kvx
