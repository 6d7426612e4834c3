#pragma once

#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdint>

namespace kvx {

// The graph pane of the main window. It shows the start picture (display mode 0)
// or the time graph (display mode 1). Drawing goes into the frame image on a
// 50 ms timer when a repaint was requested; the paint event only copies the
// frame image to the window.
//
// This is the shell: the time-graph layers (background layer, traces, markers,
// cursors, readouts, time track, OBD rows) and the SampleStore join it later,
// through drawTimeGraph(), the resize hook and handleCommand().
class CGraphWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTimerId = 10;
    static constexpr int kTimerPeriodMs = 50;
    static constexpr int kPaneId = 0xE900;

    explicit CGraphWnd(QWidget* parent = nullptr);
    ~CGraphWnd() override;

    int displayMode() const { return mDisplayMode; }
    // 0 = start picture (requests a repaint), 1 = time graph (requests a refill and a repaint).
    void setDisplayMode(int mode);
    // "Shows time graph": display mode 1 with a refill and a repaint.
    void showTimeGraph() { setDisplayMode(1); }

    void requestRepaint() { mRepaintRequested = true; }
    void requestRefill() { mRefillRequested = true; }
    bool repaintRequested() const { return mRepaintRequested; }
    bool refillRequested() const { return mRefillRequested; }

    // The main frame's acquisition-running flag, read while drawing.
    void setAcquisitionRunningFlag(const std::atomic<bool>* running) { mAcquisitionRunning = running; }
    bool acquisitionRunning() const { return mAcquisitionRunning && mAcquisitionRunning->load(); }

    // Commands are offered here first; true = handled (the main frame then stops looking).
    virtual bool handleCommand(std::uint32_t id);

    // One timer tick: turns a pending repaint request into a redraw.
    void onTimerTick();

    const QImage& frameImage() const { return mFrameImage; }
    // Index of the start picture last drawn (StartPicture sizes), -1 before the first.
    int shownStartPicture() const { return mShownStartPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    // Draws the time graph into the frame image (display mode 1).
    virtual void drawTimeGraph();
    QImage& frameImageForDrawing() { return mFrameImage; }

private:
    void drawStartPicture();

    QImage mFrameImage;     // the composed picture; copied to the window by the paint event
    int mWidth = 0;         // size of the area copied to the window
    int mHeight = 0;
    int mTimer = 0;         // Qt's id of the 50 ms timer (our timer 10)
    int mDisplayMode = 0;
    bool mRepaintRequested = true;
    bool mRefillRequested = true;
    int mShownStartPicture = -1;
    const std::atomic<bool>* mAcquisitionRunning = nullptr;
};

}  // namespace kvx
