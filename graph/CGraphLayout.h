#pragma once

#include <array>
#include <cstdint>

#include "device/LoggerContract.h"
#include "types/FillPoints.h"
#include "types/ObdRowRects.h"
#include "types/Rect.h"

namespace kvx {

// Indices of the hit-test table; the first rectangle that contains a point decides.
namespace hit {
inline constexpr int kNone = -1;
inline constexpr int kPlot = 0;
inline constexpr int kStepBack1 = 1;
inline constexpr int kStepBack4 = 2;
inline constexpr int kTrack = 3;
inline constexpr int kStepFwd4 = 4;
inline constexpr int kStepFwd1 = 5;
inline constexpr int kZeroStrip = 6;
inline constexpr int kLabelBox0 = 7;        // + k
inline constexpr int kTimeBaseBox = 15;
inline constexpr int kScaleUp0 = 16;        // + 2k
inline constexpr int kScaleDown0 = 17;      // + 2k
inline constexpr int kObdRowLabel0 = 32;    // + 2k
inline constexpr int kObdRowInner0 = 33;    // + 2k
inline constexpr int kTimeMarkerStrip = 48;
inline constexpr int kSplitter = 49;
inline constexpr int kLevelStrip = 50;
inline constexpr int kNever = 51;           // off every screen
inline constexpr int kTableSize = 52;
}  // namespace hit

// The screen regions of the graph pane for a client of W x H pixels: channel
// column, plot in its frame, scroll row, splitter, OBD rows, marker strips and
// the hit-test table. The plot is 10 x 8 divisions: its width a multiple of 50
// (at most 2000 columns, what the point arrays hold), its height a multiple of
// 40; for tiny clients it keeps one step of each (50 x 40) so that scales never
// divide by zero, and every rectangle that would come out inverted is empty.
class CGraphLayout {
public:
    static constexpr double kStartRatio = 0.666;
    static constexpr double kMinRatio = 0.3;
    static constexpr double kMaxRatio = 0.9;
    static constexpr int kStartObdRowCount = 3;
    static constexpr int kMaxPlotWidth = static_cast<int>(kFillMaxColumns);
    static constexpr int kCreationWidth = 1024;
    static constexpr int kCreationHeight = 768;

    // Computed for 1024 x 768, as the window is at creation.
    CGraphLayout();

    // Recomputes everything for a W x H client; a size of zero or less changes nothing (false).
    bool layout(int width, int height);
    // n rows (cut to 1..8), then the layout again for the current client.
    void setObdRowCount(int n);
    // Splitter drag to the mouse y: the graph area follows in 40-pixel steps
    // and keeps 30 % to 90 % of the client height; then the layout again.
    void moveSplitter(int y);

    // Index of the first hit-table rectangle that contains the point, hit::kNone if none.
    int hitTest(int x, int y) const;

    double ratio() const { return mRatio; }
    int obdRowCount() const { return mObdRowCount; }
    const Rect& client() const { return mClient; }
    const Rect& leftPanel() const { return mLeftPanel; }
    const Rect& plot() const { return mPlot; }
    const Rect& graphArea() const { return mGraphArea; }
    const Rect& frame() const { return mFrame; }
    const Rect& splitter() const { return mSplitter; }
    const Rect& labelBox(int k) const { return mLabelBox[index(k)]; }
    const Rect& nameArea(int k) const { return mNameArea[index(k)]; }
    const Rect& scaleUp(int k) const { return mScaleUp[index(k)]; }
    const Rect& scaleDown(int k) const { return mScaleDown[index(k)]; }
    const Rect& scaleBox(int k) const { return mScaleBox[index(k)]; }
    const Rect& obdArea() const { return mObdArea; }
    // All eight rows are laid out; rows at and beyond obdRowCount lie below the window.
    const ObdRowRects& obdRow(int k) const { return mObdRows[index(k)]; }
    int obdRowHeight() const { return mObdRowHeight; }
    const Rect& stepBack1() const { return mStepBack1; }
    const Rect& stepBack4() const { return mStepBack4; }
    const Rect& track() const { return mTrack; }
    const Rect& stepFwd4() const { return mStepFwd4; }
    const Rect& stepFwd1() const { return mStepFwd1; }
    const Rect& zeroStrip() const { return mZeroStrip; }
    const Rect& timeMarkerStrip() const { return mTimeMarkerStrip; }
    const Rect& levelStrip() const { return mLevelStrip; }
    const Rect& timeBaseBox() const { return mTimeBaseBox; }
    const std::array<Rect, hit::kTableSize>& hitTable() const { return mHitTable; }
    // Pixel columns of the plot, handed to the fill thread.
    std::uint16_t plotWidth() const { return mPlotWidth; }
    int plotHeight() const { return mPlot.height(); }
    // Font sizes in tenths of a point.
    int fontLarge() const { return mFontLarge; }
    int fontMedium() const { return mFontMedium; }
    // Left edge of the readout column right of the frame.
    int readoutX() const { return mPlot.right + 25; }

    // Image pixels per client pixel (the screen's device pixel ratio): every
    // rectangle here is in client pixels, the graph's images and the traces'
    // rows in image pixels. It changes no rectangle.
    double devicePixelRatio() const { return mDevicePixelRatio; }
    void setDevicePixelRatio(double ratio) { mDevicePixelRatio = ratio > 0.0 ? ratio : 1.0; }

private:
    static std::size_t index(int k) { return static_cast<std::size_t>(k) & 7u; }
    void fillHitTable();

    double mRatio = kStartRatio;
    int mObdRowCount = kStartObdRowCount;
    Rect mClient;
    Rect mLeftPanel;
    Rect mPlot;
    Rect mGraphArea;
    Rect mFrame;
    Rect mSplitter;
    std::array<Rect, logger::kMaxChannels> mLabelBox{};
    std::array<Rect, logger::kMaxChannels> mNameArea{};
    std::array<Rect, logger::kMaxChannels> mScaleUp{};
    std::array<Rect, logger::kMaxChannels> mScaleDown{};
    std::array<Rect, logger::kMaxChannels> mScaleBox{};
    Rect mObdArea;
    std::array<ObdRowRects, logger::kMaxChannels> mObdRows{};
    int mObdRowHeight = 0;
    Rect mStepBack1;
    Rect mStepBack4;
    Rect mTrack;
    Rect mStepFwd4;
    Rect mStepFwd1;
    Rect mZeroStrip;
    Rect mTimeMarkerStrip;
    Rect mLevelStrip;
    Rect mTimeBaseBox;
    std::array<Rect, hit::kTableSize> mHitTable{};
    std::uint16_t mPlotWidth = 0;
    int mFontLarge = 0;
    int mFontMedium = 0;
    double mDevicePixelRatio = 1.0;
};

}  // namespace kvx
