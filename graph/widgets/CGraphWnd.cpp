#include "graph/widgets/CGraphWnd.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

#include "graph/GraphSource.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/GraphInputHandler.h"
#include "graph/widgets/PaintHelpers.h"
#include "graph/widgets/StartPicture.h"

namespace kvx {

CGraphWnd::CGraphWnd(QWidget* parent)
    : QWidget(parent), mFrameTimes(qEnvironmentVariable("KVX_FRAME_PROBE").toStdString()) {
    setObjectName(QStringLiteral("graphWnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // the frame image covers everything: no erase
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);

    // The frame image starts at the screen size and follows the client size from the first resize on.
    QSize screen(1280, 1024);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    mWidth = screen.width();
    mHeight = screen.height();
    mRatio = devicePixelRatioF();
    mLayout.setDevicePixelRatio(mRatio);
    mFrameImage = imageOf(screen);
    mFrameImage.fill(Qt::black);
    // The layout stands at 1024 x 768 until the real client size arrives.
    mBackgroundLayer = imageOf(QSize(1280, 1024));
    mRenderer.drawBackground(mBackgroundLayer, mLayout);

    mRepaintRequested.store(true);
    mRefillRequested = true;
    mTimer = startTimer(kTimerPeriodMs, Qt::PreciseTimer);
    mInput = std::make_unique<GraphInputHandler>(*this);
}

QImage CGraphWnd::imageOf(QSize client) const {
    QImage image(static_cast<int>(std::lround(client.width() * mRatio)),
                 static_cast<int>(std::lround(client.height() * mRatio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(mRatio);
    return image;
}

CGraphWnd::~CGraphWnd() {
    if (mTimer != 0) killTimer(mTimer);
    mInput.reset();
    // The store may outlive the window: later fills must not reach the layout.
    if (mStore != nullptr) mStore->setLayout(nullptr);
}

void CGraphWnd::attachStore(GraphSource* store) {
    mStore = store;
    if (mStore != nullptr) {
        mStore->setLayout(&mLayout);
        GraphViewState& view = mStore->view();
        view.timeTrack.create(mLayout.track());
        view.timeTrack.setUsPerDiv(view.usPerDivision());
        view::defaultView(view, mLayout, mObdRows, &mStore->decoderRanges());
        view::setCursorAX(view, view.cursorAX, mObdRows);  // the rows' value column
    }
    redrawBackground();
}

void CGraphWnd::setObdRows(ObdRowTarget* rows, ObdRowPainter* painter) {
    mObdRows = rows;
    mRenderer.setObdRowPainter(painter);
    view::giveObdRowRects(mLayout, mObdRows);
    if (mStore != nullptr) view::setCursorAX(mStore->view(), mStore->view().cursorAX, mObdRows);
    redrawBackground();
}

void CGraphWnd::changeObdRowCount(int n) {
    if (mStore == nullptr) return;
    view::changeObdRowCount(mStore->view(), mLayout, n, mObdRows, this);
    mStore->plotChanged();
}

void CGraphWnd::redrawBackground() {
    mRenderer.drawBackground(mBackgroundLayer, mLayout);
    requestRefill();
    requestRepaint();
}

void CGraphWnd::fillDone(std::uint32_t pointCount) {
    drawFrame(static_cast<int>(pointCount));
}

// A frame is drawn by the paint event that follows, straight into the
// window's image over the background layer: no picture of the whole window is
// composed and copied per frame.
void CGraphWnd::drawFrame(int pointCount) {
    mLastPointCount = pointCount < 0 ? 0 : pointCount;
    const bool wasTimeGraph = mShowsTimeGraph;
    mShowsTimeGraph = true;
    mFrameImageStale = true;
    // While the renderer can draw the next frame over its last one in the
    // window, only its live areas change: the display server then takes only
    // those from the window's image. The paint event catches a guess that
    // turns out wrong (paintWindow).
    if (wasTimeGraph && mDirectKept && mStore != nullptr &&
        mRenderer.keepsLastFrame(mDirectTarget, mBackgroundLayer, frameInput())) {
        update(liveRegion());
    } else {
        update();
    }
}

const QRegion& CGraphWnd::liveRegion() const {
    // Asked for twice a frame; the region is made again only when the areas move.
    const auto areas = mRenderer.liveAreas(mLayout, mWidth, mHeight, mCursorsShown);
    if (areas != mLiveRegionAreas) {
        mLiveRegionAreas = areas;
        mLiveRegion = QRegion();
        for (const Rect& area : areas)
            if (!area.isEmpty()) mLiveRegion += QRect(area.left, area.top, area.width(), area.height());
    }
    return mLiveRegion;
}

const QImage& CGraphWnd::frameImage() {
    if (mShowsTimeGraph && mFrameImageStale) {
        drawTimeGraph(mFrameImage);
        mFrameImageStale = false;
    }
    return mFrameImage;
}

bool CGraphWnd::dotsOnly() const { return mStore != nullptr && mStore->view().dotsOnly; }

void CGraphWnd::toggleDotsOnly() {
    setDisplayMode(DisplayMode::TimeGraph);
    if (mStore != nullptr) mStore->view().dotsOnly = !mStore->view().dotsOnly;
    requestRepaint();
}

bool CGraphWnd::requestFill(std::uint64_t position) {
    mLastPointCount = 0;
    if (mStore->requestFill(position, mLayout.plotWidth())) return true;
    // A fill held the store's parameters (its fill-done, raised while it holds
    // them, may be waiting for this very thread): the request and the refill
    // it served stay pending for the next tick, or a stopped screen would keep
    // its old picture until something else asked again.
    requestRepaint();
    return false;
}

void CGraphWnd::setDisplayMode(DisplayMode mode) {
    mDisplayMode = mode;
    if (mDisplayMode == DisplayMode::TimeGraph) requestRefill();
    requestRepaint();
}

void CGraphWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() != mTimer) {
        QWidget::timerEvent(event);
        return;
    }
    onTimerTick();
}

void CGraphWnd::onTimerTick() {
    if (!mRepaintRequested.exchange(false, std::memory_order_acq_rel)) return;
    if (mDisplayMode == DisplayMode::StartPicture) {
        drawStartPicture();
        update();
        return;
    }
    mFrameTimes.tick(FrameTimeProbe::Clock::now());
    if (mStore != nullptr) mStore->followData();
    if (mStore == nullptr) {
        // Nothing to fill from: the frame is drawn at once.
        mRefillRequested = false;
        drawFrame(0);
    } else if (acquisitionRunning()) {
        requestFill(kLivePosition);
    } else if (mRefillRequested) {
        mRefillRequested = !requestFill(mStore->view().timeTrack.position());
    } else {
        drawFrame(mLastPointCount);
    }
}

void CGraphWnd::setStartPictureNote(const QString& note) {
    if (note == mStartPictureNote) return;
    mStartPictureNote = note;
    if (mDisplayMode == DisplayMode::StartPicture) requestRepaint();
}

void CGraphWnd::drawStartPicture() {
    const int index = StartPicture::indexForHeight(mHeight);
    const QImage& picture = StartPicture::image(index);
    mFrameImage.fill(Qt::black);
    QPainter painter(&mFrameImage);
    const QPoint at((mWidth - picture.width()) / 2, (mHeight - picture.height()) / 2);
    painter.drawImage(at, picture);
    if (!mStartPictureNote.isEmpty()) {
        // Under the picture where there is room, else over its lower edge.
        QFont font = painter.font();
        font.setPointSize(12);
        painter.setFont(font);
        const int line = painter.fontMetrics().height();
        const int top = std::min(at.y() + picture.height() + line / 2, mHeight - 2 * line);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, top, mWidth, line + 2), Qt::AlignHCenter | Qt::AlignTop, mStartPictureNote);
    }
    mShownStartPicture = index;
    mShowsTimeGraph = false;
}

void CGraphWnd::drawTimeGraph(QImage& target) {
    // Only the window keeps its pixels from frame to frame: the frame image also takes the start picture.
    const bool kept = &target == &mDirectTarget && mDirectKept;
    if (&target == &mDirectTarget) mDirectKept = false;
    if (mStore == nullptr) {
        target.fill(Qt::black);
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), mBackgroundLayer);
        return;
    }
    mReferences.update(mStore->referenceScreen(mLayout.plotWidth()));
    const FrameInput input = frameInput();
    const std::size_t count = static_cast<std::size_t>(mLastPointCount);
    const FillPointArrays& points = mStore->points();
    for (int k = 0; k < input.channelCount; ++k) {
        mRenderer.loadTrace(k, points.channel[static_cast<std::size_t>(k)].data(), count, target.devicePixelRatio());
    }
    if (input.math->enabled) mRenderer.loadMathTrace(points.math.data(), count, target.devicePixelRatio());
    mLastDrawLiveOnly = mRenderer.drawLiveFrame(target, mBackgroundLayer, input, kept);
    if (&target == &mDirectTarget) mDirectKept = true;
}

FrameInput CGraphWnd::frameInput() const {
    FrameInput input;
    input.layout = &mLayout;
    input.view = &mStore->view();
    input.channelCount = mStore->channelCount();
    input.pointCount = mLastPointCount;
    input.cursorsShown = mCursorsShown;
    input.acquisitionRunning = acquisitionRunning();
    input.totalAcquiredTimeUs = mStore->totalAcquiredTime();
    input.references = &mReferences;
    input.math = &mStore->mathChannel();
    return input;
}

void CGraphWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize client = size();
    if (client.width() <= 0 || client.height() <= 0) return;
    mWidth = client.width();
    mHeight = client.height();
    if (mStore != nullptr) {
        view::applyClientSize(mStore->view(), mLayout, mWidth, mHeight, mObdRows);
        mStore->plotChanged();
    } else {
        mLayout.layout(mWidth, mHeight);
    }
    mRatio = devicePixelRatioF();
    makeImages();
}

void CGraphWnd::makeImages() {
    mLayout.setDevicePixelRatio(mRatio);
    mFrameImage = imageOf(QSize(mWidth, mHeight));
    mFrameImage.fill(Qt::black);
    mBackgroundLayer = imageOf(QSize(mWidth, mHeight));
    mDirectKept = false;
    mFrameImageStale = true;
    redrawBackground();
}

QImage* CGraphWnd::directTarget(QPainter& probe) {
    QPaintDevice* device = probe.paintEngine() ? probe.paintEngine()->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // The window's pixels: a whole-pixel offset, scaled by the pane's own ratio only.
    const QTransform transform = probe.deviceTransform();
    if (image->devicePixelRatio() != mRatio || transform.type() > QTransform::TxScale) return nullptr;
    if (transform.m11() != mRatio || transform.m22() != mRatio) return nullptr;
    const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    if (offset.x() != transform.dx() || offset.y() != transform.dy()) return nullptr;
    const QSize pixels = mFrameImage.size();
    if (!image->rect().contains(QRect(offset, pixels))) return nullptr;
    // The window's part of the image, without a copy; made again only when it moves.
    uchar* first = image->bits() + offset.y() * image->bytesPerLine() + offset.x() * 4;
    if (mDirectTarget.constBits() != first || mDirectTarget.size() != pixels ||
        mDirectTarget.bytesPerLine() != image->bytesPerLine() || mDirectTarget.format() != image->format() ||
        mDirectTarget.devicePixelRatio() != mRatio) {
        mDirectTarget = QImage(first, pixels.width(), pixels.height(), image->bytesPerLine(), image->format());
        mDirectTarget.setDevicePixelRatio(mRatio);
        mDirectKept = false;
    }
    return &mDirectTarget;
}

void CGraphWnd::paintEvent(QPaintEvent* event) {
    if (mFrameTimes.enabled()) mFrameTimes.paintBegin(FrameTimeProbe::Clock::now());
    paintWindow(event->region());
    if (mFrameTimes.enabled() && mShowsTimeGraph) mFrameTimes.paintEnd(FrameTimeProbe::Clock::now());
}

void CGraphWnd::paintWindow(const QRegion& dirty) {
    mLastDrawLiveOnly = false;
    if (devicePixelRatioF() != mRatio) {
        // Moved to a screen of another density: the images follow, a new fill too.
        mRatio = devicePixelRatioF();
        makeImages();
        if (mShowsTimeGraph) mFrameImageStale = true;
        if (mDisplayMode == DisplayMode::StartPicture) drawStartPicture();
    }
    QPainter painter(this);
    if (mShowsTimeGraph) {
        if (QImage* target = directTarget(painter)) {
            painter.end();
            drawTimeGraph(*target);
            // The window's image changed beyond what this event brings to the
            // screen (a whole frame where only the live areas were expected,
            // or live areas outside an exposed part): the rest follows at once.
            const QRegion drawn = mLastDrawLiveOnly ? liveRegion() : QRegion(0, 0, mWidth, mHeight);
            if (dirty != drawn && !(drawn - dirty).isEmpty()) update(drawn);
            return;
        }
        frameImage();  // composed once, then copied
    }
    mDirectKept = false;
    const QRect area = dirty.boundingRect() & QRect(0, 0, mWidth, mHeight);
    const Rect pixels = paint::toImagePixels(Rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, mRatio);
    painter.drawImage(QRectF(area), mFrameImage, QRectF(pixels.left, pixels.top, pixels.width(), pixels.height()));
}

}  // namespace kvx
