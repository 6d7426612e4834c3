#pragma once

#include <array>
#include <cstdint>

#include "device/LoggerContract.h"
#include "graph/Rect.h"

namespace kvx {

// The four rectangles of one OBD row: the whole row, its part under the channel
// column, its part under the plot frame, and that part inset for the step graph.
struct ObdRowRects {
    Rect row;
    Rect label;
    Rect graph;
    Rect inner;
    friend constexpr bool operator==(const ObdRowRects&, const ObdRowRects&) = default;
};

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
    static constexpr int kMaxPlotWidth = 2000;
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

    double ratio() const { return m_ratio; }
    int obdRowCount() const { return m_obdRowCount; }
    const Rect& client() const { return m_client; }
    const Rect& leftPanel() const { return m_leftPanel; }
    const Rect& plot() const { return m_plot; }
    const Rect& graphArea() const { return m_graphArea; }
    const Rect& frame() const { return m_frame; }
    const Rect& splitter() const { return m_splitter; }
    const Rect& labelBox(int k) const { return m_labelBox[index(k)]; }
    const Rect& nameArea(int k) const { return m_nameArea[index(k)]; }
    const Rect& scaleUp(int k) const { return m_scaleUp[index(k)]; }
    const Rect& scaleDown(int k) const { return m_scaleDown[index(k)]; }
    const Rect& scaleBox(int k) const { return m_scaleBox[index(k)]; }
    const Rect& obdArea() const { return m_obdArea; }
    // All eight rows are laid out; rows at and beyond obdRowCount lie below the window.
    const ObdRowRects& obdRow(int k) const { return m_obdRows[index(k)]; }
    int obdRowHeight() const { return m_obdRowHeight; }
    const Rect& stepBack1() const { return m_stepBack1; }
    const Rect& stepBack4() const { return m_stepBack4; }
    const Rect& track() const { return m_track; }
    const Rect& stepFwd4() const { return m_stepFwd4; }
    const Rect& stepFwd1() const { return m_stepFwd1; }
    const Rect& zeroStrip() const { return m_zeroStrip; }
    const Rect& timeMarkerStrip() const { return m_timeMarkerStrip; }
    const Rect& levelStrip() const { return m_levelStrip; }
    const Rect& timeBaseBox() const { return m_timeBaseBox; }
    const std::array<Rect, hit::kTableSize>& hitTable() const { return m_hitTable; }
    // Pixel columns of the plot, handed to the fill thread.
    std::uint16_t plotWidth() const { return m_plotWidth; }
    int plotHeight() const { return m_plot.height(); }
    // Font sizes in tenths of a point.
    int fontLarge() const { return m_fontLarge; }
    int fontMedium() const { return m_fontMedium; }
    // Left edge of the readout column right of the frame.
    int readoutX() const { return m_plot.right + 25; }

private:
    static std::size_t index(int k) { return static_cast<std::size_t>(k) & 7u; }
    void fillHitTable();

    double m_ratio = kStartRatio;
    int m_obdRowCount = kStartObdRowCount;
    Rect m_client;
    Rect m_leftPanel;
    Rect m_plot;
    Rect m_graphArea;
    Rect m_frame;
    Rect m_splitter;
    std::array<Rect, logger::kMaxChannels> m_labelBox{};
    std::array<Rect, logger::kMaxChannels> m_nameArea{};
    std::array<Rect, logger::kMaxChannels> m_scaleUp{};
    std::array<Rect, logger::kMaxChannels> m_scaleDown{};
    std::array<Rect, logger::kMaxChannels> m_scaleBox{};
    Rect m_obdArea;
    std::array<ObdRowRects, logger::kMaxChannels> m_obdRows{};
    int m_obdRowHeight = 0;
    Rect m_stepBack1;
    Rect m_stepBack4;
    Rect m_track;
    Rect m_stepFwd4;
    Rect m_stepFwd1;
    Rect m_zeroStrip;
    Rect m_timeMarkerStrip;
    Rect m_levelStrip;
    Rect m_timeBaseBox;
    std::array<Rect, hit::kTableSize> m_hitTable{};
    std::uint16_t m_plotWidth = 0;
    int m_fontLarge = 0;
    int m_fontMedium = 0;
};

}  // namespace kvx
