#include "graph/widgets/CGraphWnd.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "graph/widgets/StartPicture.h"

namespace kvx {

CGraphWnd::CGraphWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("graphWnd"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // the frame image covers everything: no erase
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);

    // The frame image starts at the screen size and follows the client size from the first resize on.
    QSize screen(1280, 1024);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
    mWidth = screen.width();
    mHeight = screen.height();
    mFrameImage = QImage(screen, QImage::Format_RGB32);
    mFrameImage.fill(Qt::black);

    mRepaintRequested = true;
    mRefillRequested = true;
    mTimer = startTimer(kTimerPeriodMs, Qt::PreciseTimer);
}

CGraphWnd::~CGraphWnd() {
    if (mTimer != 0) killTimer(mTimer);
}

void CGraphWnd::setDisplayMode(int mode) {
    mDisplayMode = mode == 0 ? 0 : 1;
    if (mDisplayMode == 1) requestRefill();
    requestRepaint();
}

bool CGraphWnd::handleCommand(std::uint32_t) { return false; }

void CGraphWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() != mTimer) {
        QWidget::timerEvent(event);
        return;
    }
    onTimerTick();
}

void CGraphWnd::onTimerTick() {
    if (!mRepaintRequested) return;
    mRepaintRequested = false;
    if (mDisplayMode == 0) {
        drawStartPicture();
    } else {
        mRefillRequested = false;
        drawTimeGraph();
    }
    update();
}

void CGraphWnd::drawStartPicture() {
    const int index = StartPicture::indexForHeight(mHeight);
    const QImage& picture = StartPicture::image(index);
    mFrameImage.fill(Qt::black);
    QPainter painter(&mFrameImage);
    painter.drawImage(QPoint((mWidth - picture.width()) / 2, (mHeight - picture.height()) / 2), picture);
    mShownStartPicture = index;
}

void CGraphWnd::drawTimeGraph() { mFrameImage.fill(Qt::black); }

void CGraphWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize client = size();
    if (client.width() <= 0 || client.height() <= 0) return;
    mWidth = client.width();
    mHeight = client.height();
    mFrameImage = QImage(client, QImage::Format_RGB32);
    mFrameImage.fill(Qt::black);
    requestRefill();
    requestRepaint();
}

void CGraphWnd::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect() & QRect(0, 0, mWidth, mHeight);
    painter.drawImage(area.topLeft(), mFrameImage, area);
}

}  // namespace kvx
