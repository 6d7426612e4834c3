#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "graph/CGraphLayout.h"
#include "types/DisplayMode.h"
#include "graph/FrameTimeProbe.h"
#include "graph/ReferenceSet.h"
#include "graph/widgets/GraphRenderer.h"
#include "platform/WorkerEvents.h"

namespace kvx {

class GraphInputHandler;
class ObdRowPainter;
class ObdRowTarget;
class GraphSource;

// The graph pane of the main window. It shows the start picture (DisplayMode::StartPicture)
// or the time graph (DisplayMode::TimeGraph). A repaint request is served on a
// 50 ms timer; the paint event draws the time graph straight into the window's
// image where it can, and over the last frame there only the live areas
// (GraphRenderer::drawLiveFrame), which are then all the window brings to the screen.
//
// Buffers: the background layer (frames, boxes, grid; redrawn only when the
// geometry changes) and the frame image (the start picture, or the time graph
// composed whole for a paint device that is not the window's image, and for
// frameImage()). The timer is the only one between a request and the
// frame: it turns repaint and refill requests into fill requests of the sample
// store's fill thread, whose fill-done event reaches this pane (it is the
// handler of fillDone and layoutChanged) and draws the frame.
// Mouse, wheel and keyboard input is GraphInputHandler's (an event filter).
//
// On a screen of a device pixel ratio above 1 the images have the screen's
// own pixels (client size x ratio, the ratio set on them): the painter draws
// boxes and texts in client coordinates at that density, the traces are
// written one image pixel thin, while the layout, the input and the update
// regions stay in client pixels.
class CGraphWnd : public QWidget, public WorkerEvents {
    Q_OBJECT

public:
    static constexpr int kTimerPeriodMs = 50;

    explicit CGraphWnd(QWidget* parent = nullptr);
    ~CGraphWnd() override;

    DisplayMode displayMode() const { return mDisplayMode; }
    // The start picture requests a repaint, the time graph a refill and a repaint.
    void setDisplayMode(DisplayMode mode);
    // "Shows time graph": the time graph with a refill and a repaint.
    void showTimeGraph() { setDisplayMode(DisplayMode::TimeGraph); }

    // Any thread (the converter asks from its own): the next tick redraws.
    void requestRepaint() { mRepaintRequested.store(true, std::memory_order_release); }
    void requestRefill() { mRefillRequested = true; }
    bool repaintRequested() const { return mRepaintRequested.load(std::memory_order_acquire); }
    // The flag requestRepaint() sets, for a requester that holds no pane.
    std::atomic<bool>& repaintRequestFlag() { return mRepaintRequested; }
    bool refillRequested() const { return mRefillRequested; }

    // The main frame's acquisition-running flag, read while drawing.
    void setAcquisitionRunningFlag(const std::atomic<bool>* running) { mAcquisitionRunning = running; }
    bool acquisitionRunning() const { return mAcquisitionRunning && mAcquisitionRunning->load(); }

    // One timer tick: turns a pending repaint request into a redraw or a fill request.
    void onTimerTick();

    // The source (the sample store) whose view state and traces are shown; not
    // owned, may be null (then the time graph shows the background layer only).
    // Attaching hands the source the layout, puts the time track on the track
    // rectangle and runs the default view.
    void attachStore(GraphSource* store);
    GraphSource* store() const { return mStore; }
    // The OBD value rows: their rectangles follow the layout, and they draw their
    // part of the background layer and of every frame. Either may be null.
    void setObdRows(ObdRowTarget* rows, ObdRowPainter* painter);
    ObdRowTarget* obdRows() const { return mObdRows; }

    const CGraphLayout& layout() const { return mLayout; }
    // The OBD row count change (kept within 1..8) over the pane's layout and the
    // store's view state; the layout-changed event redraws the background.
    void changeObdRowCount(int n);

    // Redraws the background layer, then requests a refill and a repaint
    // (geometry changes; the layout-changed event).
    void redrawBackground();
    // Draws a frame from the store's traces with `pointCount` points per channel
    // (the fill-done event's count) and invalidates the window.
    void drawFrame(int pointCount);

    // Worker events handled here, on the user-interface thread.
    void fillDone(std::uint32_t pointCount) override;
    void layoutChanged() override { redrawBackground(); }
    int lastPointCount() const { return mLastPointCount; }
    // View item "Raszteres": the time graph, points joined or not, a repaint.
    void toggleDotsOnly();
    bool dotsOnly() const;
    // Cursors and their readouts are drawn while set.
    bool cursorsShown() const { return mCursorsShown; }
    void setCursorsShown(bool shown) { mCursorsShown = shown; }

    // The references laid under the traces (up to four); a change is drawn by the next repaint.
    ReferenceSet& references() { return mReferences; }
    const ReferenceSet& references() const { return mReferences; }

    // The mouse, wheel and keys of the pane.
    GraphInputHandler& input() { return *mInput; }

    const QImage& backgroundLayer() const { return mBackgroundLayer; }

    // The picture the window shows (the time graph is composed here on demand:
    // the paint event draws it straight into the window where it can).
    const QImage& frameImage();
    // The part of the pane a live frame changes (the renderer's live areas), valid after the first frame.
    const QRegion& liveRegion() const;
    // A line written under the start picture (empty: none), such as that no
    // logger is attached; a change redraws the picture.
    void setStartPictureNote(const QString& note);
    const QString& startPictureNote() const { return mStartPictureNote; }
    // Index of the start picture last drawn (StartPicture sizes), -1 before the first.
    int shownStartPicture() const { return mShownStartPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // Draws the time graph into `target`: the window's own image in the paint
    // event, or the frame image.
    virtual void drawTimeGraph(QImage& target);
    QImage& frameImageForDrawing() { return mFrameImage; }

private:
    friend class GraphInputHandler;  // works on the layout and the OBD rows

    void drawStartPicture();
    // An image of the pane's own pixels for a `client` of client pixels (the ratio set on it).
    QImage imageOf(QSize client) const;
    // The frame image and background layer made again for the client size and ratio.
    void makeImages();
    // The paint event's target as an image this window covers one to one (its
    // own pixels at a whole-pixel offset), or null when it is not one.
    QImage* directTarget(QPainter& probe);
    void paintWindow(const QRegion& dirty);
    // What the renderer draws the store's current frame from.
    FrameInput frameInput() const;
    // False when the store turned the request away: the next tick asks again.
    bool requestFill(std::uint64_t position);

    QString mStartPictureNote;
    QImage mFrameImage;     // the start picture, or the time graph where it cannot be drawn into the window
    bool mShowsTimeGraph = false;   // the time graph, not the start picture, is what the window shows
    bool mFrameImageStale = false;  // the frame image lacks the newest time graph frame
    QImage mDirectTarget;   // the window's pixels seen as an image, made again only when they move
    bool mDirectKept = false;  // the window's pixels still hold the renderer's last frame
    bool mLastDrawLiveOnly = false;  // the last paint event drew only the renderer's live areas
    mutable std::array<Rect, GraphRenderer::kLiveAreas> mLiveRegionAreas{};  // what mLiveRegion was made of
    mutable QRegion mLiveRegion;
    int mWidth = 0;         // size of the area copied to the window, in client pixels
    int mHeight = 0;
    double mRatio = 1.0;    // image pixels per client pixel: the images are drawn at the screen's density
    int mTimer = 0;         // Qt's id of the 50 ms timer (our timer 10)
    DisplayMode mDisplayMode = DisplayMode::StartPicture;
    std::atomic<bool> mRepaintRequested{true};  // set from any thread, taken by the tick
    bool mRefillRequested = true;
    int mShownStartPicture = -1;
    const std::atomic<bool>* mAcquisitionRunning = nullptr;

    CGraphLayout mLayout;       // computed for 1024 x 768 until the first size change
    GraphRenderer mRenderer;    // pens, fonts, texts and trace buffers, made once
    QImage mBackgroundLayer;    // 1280 x 1024 at creation, then the client size (both times the ratio)
    GraphSource* mStore = nullptr;
    ObdRowTarget* mObdRows = nullptr;
    int mLastPointCount = 0;    // points per channel of the last fill
    FrameTimeProbe mFrameTimes; // on when KVX_FRAME_PROBE names a file (tools/measure-live)
    bool mCursorsShown = false;
    ReferenceSet mReferences;
    std::unique_ptr<GraphInputHandler> mInput;  // made last, removed first
};

}  // namespace kvx
