#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/LoggerContract.h"
#include "graph/GraphViewState.h"
#include "graph/widgets/AsciiText.h"
#include "graph/widgets/BackgroundLayer.h"
#include "graph/widgets/TextSlot.h"
#include "graph/widgets/TimeTrackPainter.h"
#include "types/FillPoints.h"
#include "types/MathChannel.h"
#include "types/Rect.h"

class QPainter;

namespace kvx {

class CGraphLayout;
class ObdRowPainter;
class ReferenceSet;
class TraceRasteriser;

// What one frame of the time graph is drawn from.
struct FrameInput {
    const CGraphLayout* layout = nullptr;
    const GraphViewState* view = nullptr;
    int channelCount = 1;               // 1, 2, 4 or 8: channels that get markers, traces and labels
    int pointCount = 0;                 // points per channel in the traces (the last fill's count)
    bool cursorsShown = false;          // cursor lines and their readouts
    bool acquisitionRunning = false;    // the main frame's running flag
    std::uint64_t totalAcquiredTimeUs = 0;
    const ReferenceSet* references = nullptr;  // laid dimmed under their channels' traces (null: none)
    const MathChannel* math = nullptr;  // drawn while on, its points from loadMathTrace (null: none)
};

// Draws the time graph with Qt's raster painter: the static background layer,
// and every frame the dynamic layer over a copy of it. Everything a frame
// needs (trace point buffers, pens, fonts, text layouts, the track picture) is
// made once and kept; a frame allocates none of it again while the geometry,
// the colours and the texts stay.
//
// Order of the dynamic layer (later steps lie over earlier ones): scroll row
// and time track; the selected channel's label box; zero markers; trigger
// markers; traces with their short names and scale texts; OBD row values;
// cursor lines; time-base label; readout column. Channels are visited in the
// order selected + 1, selected + 2, ... so that the selected one comes last.
// The math channel, while it is on, is drawn like a channel (MathTracePainting.cpp):
// its marker and trace before the channels', after them while it is selected.
class GraphRenderer {
public:
    static constexpr std::size_t kPointsPerChannel = kFillPointsPerChannel;  // two per plot column

    GraphRenderer();
    GraphRenderer(const GraphRenderer&) = delete;
    GraphRenderer& operator=(const GraphRenderer&) = delete;

    // The OBD rows draw their part through this (null: no rows).
    void setObdRowPainter(ObdRowPainter* rows) { mObdRows = rows; }

    // Copies `count` points (anything with int x and y members) of a channel's
    // trace into the renderer's buffer; counts beyond the buffer are cut.
    // The points come as the fill writes them: x a client column, y a row of
    // the image the frame goes into; `ratio` (the image's device pixel ratio)
    // takes x to the image's columns, so the traces are drawn in its own pixels.
    // Coordinates are held within +-kCoordinateLimit (trace pixels of the fill
    // lie within +-2^24 anyway), so that the line walk cannot overflow.
    static constexpr int kCoordinateLimit = 1 << 26;
    template <class Point>
    void loadTrace(int channel, const Point* points, std::size_t count, double ratio = 1.0) {
        auto& buffer = mTraces[static_cast<std::size_t>(channel) & 7u];
        const std::size_t n = count < kPointsPerChannel ? count : kPointsPerChannel;
        if (ratio == 1.0) {
            for (std::size_t i = 0; i < n; ++i) buffer[i] = QPoint(limit(points[i].x), limit(points[i].y));
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = QPoint(limit(static_cast<int>(std::floor(limit(points[i].x) * ratio))), limit(points[i].y));
    }

    // The math trace's points as the fill writes them (FillPointArrays::math),
    // as loadTrace takes a channel's; a point of y kFillGapY stays a gap, where
    // the line is broken.
    template <class Point>
    void loadMathTrace(const Point* points, std::size_t count, double ratio = 1.0) {
        const std::size_t n = count < kPointsPerChannel ? count : kPointsPerChannel;
        for (std::size_t i = 0; i < n; ++i) {
            const int x = ratio == 1.0 ? limit(points[i].x) : limit(static_cast<int>(std::floor(limit(points[i].x) * ratio)));
            mMathTrace[i] = QPoint(x, points[i].y == kFillGapY ? kFillGapY : limit(points[i].y));
        }
    }

    // The static layer for `layout` into `target` (the client size).
    void drawBackground(QImage& target, const CGraphLayout& layout);

    // Copies `background` into `frame` and draws the dynamic layer over it.
    void drawFrame(QImage& frame, const QImage& background, const FrameInput& input);
    // The same picture, drawn over the previous one: when `frameKept` (the
    // caller vouches that `frame`'s pixels are still the ones this renderer's
    // last frame left there), the frame is the same image and nothing but the
    // traces, the time track, the readouts and the OBD rows' values changed,
    // only the areas those can reach (the live areas) are restored from the
    // background and drawn again; otherwise the whole frame is drawn.
    // Returns whether it drew only the live areas.
    bool drawLiveFrame(QImage& frame, const QImage& background, const FrameInput& input, bool frameKept);
    // Whether drawLiveFrame would draw only the live areas of a kept `frame`
    // (a guess made before the paint: it takes the fonts as they are now).
    bool keepsLastFrame(const QImage& frame, const QImage& background, const FrameInput& input) const;
    // The live areas of a `width` x `height` frame (empty ones included); valid after the first frame.
    static constexpr int kLiveAreas = 5;
    std::array<Rect, kLiveAreas> liveAreas(const CGraphLayout& layout, int width, int height, bool cursorsShown) const;
    // Bit k set: OBD row k is active and draws its values (k < 32).
    unsigned activeRows(const CGraphLayout& layout) const;

    // The scale font of the current layout (valid after the first frame).
    const QFont& scaleFont() const { return mScaleFont; }
    const BackgroundLayer& backgroundLayer() const { return mBackground; }

private:
    struct ChannelPens {
        std::uint32_t colour = 0xFFFFFFFFu;  // no colour yet
        QPen thin;      // lines: the zero line of a dragged marker
        QPen trace;     // traces and dots when the painter draws them
        QPen wide;      // zero markers
        QPen textPen;   // texts of a visible channel
        QColor text;
        QColor dimmed;      // the channel's references
        QPen dimmedTextPen; // their names
    };

    // Everything a frame draws outside the live areas depends on, and the image it went into.
    struct FrameKey {
        const uchar* bits = nullptr;
        qsizetype bytesPerLine = 0;
        int width = 0;
        int height = 0;
        int format = 0;
        double ratio = 1.0;     // image pixels per client pixel
        qint64 background = 0;  // the background image's cache key: changes with every redraw
        int fontGeneration = 0;
        int channelCount = 0;
        bool cursorsShown = false;
        Rect plot, track, obdArea, timeBaseBox;
        int obdRowCount = 0;
        const ObdRowPainter* rows = nullptr;
        unsigned rowsActive = 0;  // bit k: row k draws values
        const ReferenceSet* references = nullptr;
        std::uint64_t referenceGeneration = 0;  // the references shown: their names lie outside the live areas
        MathChannel math;  // its texts and marker lie outside the live areas; off when there is none
        GraphViewValues view;  // every value of the view state a frame is drawn from
        friend bool operator==(const FrameKey&, const FrameKey&) = default;
    };
    struct LiveArea {
        Rect area;     // in frame coordinates
        QImage view;   // the frame's pixels of `area`, no copy; made again when the frame or the area moves
    };

    static int limit(int v) { return v < -kCoordinateLimit ? -kCoordinateLimit : (v > kCoordinateLimit ? kCoordinateLimit : v); }
    static void copyBackground(QImage& frame, const QImage& background);
    static void copyBackgroundArea(QImage& frame, const QImage& background, const Rect& area);
    FrameInput prepare(const FrameInput& input, const QImage& frame);
    FrameKey keyOf(const QImage& frame, const QImage& background, const FrameInput& in) const;
    // The dynamic layer in its order. With `area` only the steps whose pixels can
    // reach it are drawn (the painter's device covers no more than it anyway).
    void drawLayers(QPainter& painter, TraceRasteriser& traces, const FrameInput& in, const QPaintDevice* device,
                    const Rect* area);
    void drawLiveAreas(QImage& frame, const QImage& background, const FrameInput& in);
    void restoreUnderLastTraces(QImage& frame, const QImage& background, const Rect& clip, const GraphViewState& view,
                                int channelCount);
    void updateFonts(const CGraphLayout& layout, const QPaintDevice* device);
    void updatePens(const GraphViewState& view);
    static void updatePens(ChannelPens& pens, std::uint32_t colour);
    int channelAt(const FrameInput& input, int step) const;  // step 0..N-1 in drawing order

    void drawSelectedLabelBox(QPainter& painter, const FrameInput& input);
    // The selected one's label box: the math channel's when it is selected (empty without one).
    Rect selectedLabelBox(const FrameInput& input) const;
    void drawZeroMarkers(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    Rect zeroMarkerInk(const FrameInput& input) const;
    void drawMarkerValue(QPainter& painter, const FrameInput& input, TextSlot& slot, int y, const QPaintDevice* device);
    // TriggerMarkerPainting.cpp; a null area: the whole frame.
    void drawTriggerMarkers(QPainter& painter, const FrameInput& input, const Rect* area);
    void drawLevelMarker(QPainter& painter, const FrameInput& input, const Rect* area);
    void drawTimeMarker(QPainter& painter, const FrameInput& input, const Rect* area);
    void drawTraces(QPainter& painter, TraceRasteriser& traces, const FrameInput& input);
    // ReferencePainting.cpp: the references under the traces, and their names in the label boxes.
    void drawReferences(QPainter& painter, TraceRasteriser& traces, const FrameInput& input);
    void drawReferenceNames(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    // MathTracePainting.cpp: the math channel's trace (broken at its gaps), its
    // zero marker (and dragged zero line), its name and scale texts, its readout lines.
    static bool mathShown(const FrameInput& input) { return input.math != nullptr && input.math->enabled; }
    void drawMathTrace(QPainter& painter, TraceRasteriser& traces, const FrameInput& input);
    void drawMathZeroMarker(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    void drawMathName(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    void drawMathScaleTexts(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    std::string_view mathUnit(const FrameInput& input);
    // A zero marker's arrow at level y in the zero strip, with the painter's pen.
    static void drawArrow(QPainter& painter, const Rect& strip, int y);
    void drawShortNames(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    void drawScaleTexts(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    const QPen& textPenOf(const FrameInput& input, int k) const;
    // A text at its top-left corner in a box, clipped to the box where its ink could reach over an edge.
    static void drawClipped(QPainter& painter, const TextSlot& text, const Rect& box, double left, double top);
    // A scale text centred on the box's middle, its bottom half its height below the middle.
    void drawCentred(QPainter& painter, const TextSlot& text, const Rect& box) const;
    void drawObdRowValues(QPainter& painter, const FrameInput& input);
    void drawCursorLines(QPainter& painter, const FrameInput& input);
    void drawTimeBaseLabel(QPainter& painter, const FrameInput& input, const QPaintDevice* device);
    void drawReadouts(QPainter& painter, const FrameInput& input, const QPaintDevice* device, const Rect* area);
    // Line `line` of the readout column: its text's box, up to `right`.
    Rect readoutLineBox(const CGraphLayout& layout, int line, int right) const;
    void drawCursorReadouts(QPainter& painter, const FrameInput& input, int x, int y0, int step);
    void drawReadoutLine(QPainter& painter, int x, int y, std::string_view text);

    FrameKey mLastKey;          // of the last frame drawn; bits null when none is known
    std::array<LiveArea, kLiveAreas> mLiveAreas;

    BackgroundLayer mBackground;
    TimeTrackPainter mTimeTrack;
    ObdRowPainter* mObdRows = nullptr;

    std::array<std::array<QPoint, kPointsPerChannel>, logger::kMaxChannels> mTraces{};
    // The traces of the last frame drawn, as they went in: a live frame takes them away again.
    void keepDrawnTraces(const FrameInput& in);
    std::array<std::array<QPoint, kPointsPerChannel>, logger::kMaxChannels> mDrawnTraces{};
    int mDrawnPointCount = 0;
    std::array<QPoint, kPointsPerChannel> mMathTrace{};
    std::array<QPoint, kPointsPerChannel> mDrawnMathTrace{};
    bool mDrawnMath = false;  // the last frame drew the math trace
    // The background's plot as a bit per pixel that is not the plain ground:
    // putting the plot back reads the background only there (it is a large image, seldom in the cache).
    void updateGroundMask(const QImage& background, const Rect& plotArea);
    static constexpr std::uint32_t kGround = 0xFF000000u;
    std::vector<std::uint64_t> mGroundMask;
    Rect mGroundMaskRect;
    int mGroundMaskWords = 0;
    qint64 mGroundMaskBackground = 0;
    // Per 16-column group and channel (the math trace after the eight): the
    // rows the last traces span (restoreUnderLastTraces).
    static constexpr int kTraceSlots = logger::kMaxChannels + 1;
    std::vector<int> mSpanTop;
    std::vector<int> mSpanBottom;
    std::array<ChannelPens, logger::kMaxChannels> mPens{};
    ChannelPens mMathPens;
    QPen mSelectedOutlinePen;
    QBrush mSelectedFill;
    QPen mHiddenTextPen;
    QPen mReadoutPen;
    QPen mCursorAPen;
    QPen mCursorBPen;

    // Fonts of the current geometry; rebuilt when the layout's sizes change.
    struct FontKey {
        int large = -1;
        int medium = -1;
        int scaleWidth = -1;
        int scaleHeight = -1;
        int dpiX = -1;
        int dpiY = -1;
        friend bool operator==(const FontKey&, const FontKey&) = default;
    };
    FontKey mFontKey;
    int mFontGeneration = 0;
    QFont mLabelFont;
    QFont mMarkerFont;
    QFont mTimeBaseFont;
    QFont mScaleFont;
    double mLabelTextHeight = 0.0;
    double mScaleTextHeight = 0.0;
    double mTimeBaseTextHeight = 0.0;
    double mMarkerTextHeight = 0.0;
    double mMarkerAscent = 0.0;
    int mReadoutStep = 0;

    std::array<TextSlot, logger::kMaxChannels> mShortNames;
    static constexpr std::size_t kReferenceSlots = 4;
    std::array<std::array<QPoint, kPointsPerChannel>, kReferenceSlots> mReferenceTraces{};  // in image pixels
    std::array<TextSlot, kReferenceSlots> mReferenceNames;
    std::array<TextSlot, logger::kMaxChannels> mScaleTexts;
    TextSlot mMathName;
    TextSlot mMathScale;     // the scale box's number
    TextSlot mMathScaleUnit; // "2 W/div" in the label box, under the name
    std::array<char, kProbeUnitBytes + 1> mMathUnit{};
    TextSlot mZeroDragText;
    TextSlot mLevelDragText;   // the trigger level while its marker is dragged
    TextSlot mTimeDragText;    // the trigger time while its marker is dragged
    QPen mTimeMarkerLinePen;   // the time marker's line down the plot
    TextSlot mTimeBaseText;
    TextSlot mTotalTimeCaption;
    TextSlot mPositionCaption;
    AsciiText mReadoutNumbers;  // total time and display position change every live frame
};

}  // namespace kvx
