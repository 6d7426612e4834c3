// The renderer's math channel, drawn like a channel in its own colour: its
// trace broken wherever it has no value (never a line to the gap's far-off
// row), its zero marker in the zero strip, its name and scale in the label box
// the channel mode leaves free (MathChannelPlace.h).
#include <QPainter>

#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/MathChannelPlace.h"
#include "graph/MathChannelTexts.h"
#include "graph/widgets/GraphRenderer.h"
#include "graph/widgets/PaintHelpers.h"
#include "graph/widgets/TraceRasteriser.h"

namespace kvx {

std::string_view GraphRenderer::mathUnit(const FrameInput& input) {
    return mathChannelUnit(*input.math, input.view->channels, mMathUnit);
}

void GraphRenderer::drawMathTrace(QPainter& painter, TraceRasteriser& traces, const FrameInput& input) {
    const QPoint* points = mMathTrace.data();
    const int count = input.pointCount;
    const bool dots = input.view->dotsOnly;
    const std::uint32_t rgb = mMathPens.text.rgb() & 0xFFFFFFu;
    const bool raster = traces.usable();
    if (!raster) {
        // Not a 32-bit image: the painter draws it, in the image's own pixels, as it does a channel's.
        const Rect& plot = input.layout->plot();
        const double ratio = painter.device()->devicePixelRatioF();
        painter.save();
        painter.setPen(mMathPens.trace);
        painter.setClipRect(QRect(plot.left, plot.top, plot.width(), plot.height() + 1));
        painter.scale(1.0 / ratio, 1.0 / ratio);
    }
    // Each run of points between gaps is a trace of its own. The rasteriser's
    // polyline leaves its last point out (the next segment sets it): before a
    // gap there is no next one, so that point is set alone.
    for (int i = 0; i < count;) {
        while (i < count && points[i].y() == kFillGapY) ++i;
        const int first = i;
        while (i < count && points[i].y() != kFillGapY) ++i;
        const int n = i - first;
        if (n == 0) break;
        const QPoint* run = points + first;
        if (raster) {
            if (dots) {
                traces.dots(run, n, rgb);
            } else {
                traces.polyline(run, n, rgb);
                if (i < count) traces.dots(run + n - 1, 1, rgb);
            }
        } else if (dots) {
            painter.drawPoints(run, n);
        } else {
            painter.drawPolyline(run, n);
        }
    }
    if (!raster) painter.restore();
}

void GraphRenderer::drawMathZeroMarker(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    const MathChannel& math = *input.math;
    const Rect& plot = input.layout->plot();
    painter.setPen(mMathPens.wide);
    drawArrow(painter, input.layout->zeroStrip(), math.zeroY);
    if (!input.view->mathZeroDrag) return;
    painter.setPen(mMathPens.thin);
    painter.drawLine(QPoint(plot.left, math.zeroY), QPoint(plot.right, math.zeroY));
    char buffer[48];
    mZeroDragText.set(mathtext::zeroLineLabel(buffer, sizeof buffer, math, mathUnit(input), plot),
                      TextSlot::Encoding::Utf8, mMarkerFont, mFontGeneration, device);
    painter.setPen(mMathPens.textPen);
    drawMarkerValue(painter, input, mZeroDragText, math.zeroY, device);
}

// In the label font, with the channels' short names.
void GraphRenderer::drawMathName(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    const int k = mathLabelBox(input.channelCount);
    if (!mathShown(input) || k < 0) return;
    const Rect& box = input.layout->labelBox(k);
    painter.setPen(mMathPens.textPen);
    mMathName.set(input.math->nameText(), TextSlot::Encoding::Utf8, mLabelFont, mFontGeneration, device);
    drawClipped(painter, mMathName, box, box.left + 5, box.top);
}

// In the scale font, with the channels' scale texts: the scale box's number,
// and under the name the division with its unit ("2 W/div").
void GraphRenderer::drawMathScaleTexts(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    const int k = mathLabelBox(input.channelCount);
    if (!mathShown(input) || k < 0) return;
    const MathChannel& math = *input.math;
    const Rect& box = input.layout->labelBox(k);
    char buffer[48];
    painter.setPen(mMathPens.textPen);
    mMathScale.set(mathtext::scaleLabel(buffer, sizeof buffer, math), TextSlot::Encoding::Utf8, mScaleFont,
                   mFontGeneration, device);
    drawCentred(painter, mMathScale, input.layout->scaleBox(k));
    mMathScaleUnit.set(mathtext::scaleTip(buffer, sizeof buffer, math, mathUnit(input)), TextSlot::Encoding::Utf8,
                       mScaleFont, mFontGeneration, device);
    drawClipped(painter, mMathScaleUnit, box, box.left + 5, box.top + mLabelTextHeight);
}

}  // namespace kvx
