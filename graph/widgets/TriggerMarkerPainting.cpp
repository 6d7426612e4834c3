// The trigger's part of every frame: the level marker left of the plot (an
// edge symbol on the level, or an arrow at the edge the level lies beyond) and
// the time marker above it with its line down the plot; while a marker is
// dragged, its line across the plot and its value beside it.
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "graph/CGraphLayout.h"
#include "graph/ChannelTexts.h"
#include "graph/GraphViewState.h"
#include "graph/widgets/GraphRenderer.h"
#include "graph/widgets/InkReach.h"

namespace kvx {

namespace {

std::string_view formatTriggerTime(char* buffer, std::size_t size, std::int32_t t) {
    const long magnitude = std::labs(static_cast<long>(t));
    int n = 0;
    if (magnitude > 1000000) {
        n = std::snprintf(buffer, size, "%.3f s", t * 0.000001);
    } else if (magnitude > 1000) {
        n = std::snprintf(buffer, size, "%.3f ms", t * 0.001);
    } else {
        n = std::snprintf(buffer, size, "%.3f us", static_cast<double>(t));
    }
    return {buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(size) - 1))};
}

}  // namespace

void GraphRenderer::drawTriggerMarkers(QPainter& painter, const FrameInput& input, const Rect* area) {
    if (input.view->trigger.enabled) drawLevelMarker(painter, input, area);
    drawTimeMarker(painter, input, area);
}

// The marker's ink is clipped to its strip; a dragged level's line and value lie in the plot.
void GraphRenderer::drawLevelMarker(QPainter& painter, const FrameInput& input, const Rect* area) {
    const CGraphLayout& layout = *input.layout;
    const Rect& strip = layout.levelStrip();
    const Rect& plot = layout.plot();
    const TriggerSettings& trigger = input.view->trigger;
    const std::size_t source = static_cast<std::size_t>(trigger.source) & 7u;
    const ChannelPens& pens = mPens[source];
    const int m = (strip.left + strip.right) / 2;
    const int y = trigger.markerY;
    if (!ink::overlaps(area, Rect{strip.left, strip.top, strip.right, strip.bottom + 1}) &&
        !(input.view->levelDrag && ink::reaches(area, plot))) {
        return;
    }

    painter.setClipRect(QRect(strip.left, strip.top, strip.width(), strip.height() + 1));
    painter.setPen(pens.wide);
    if (y < plot.top || y > plot.bottom) {
        // Beyond the plot: an arrow at the edge, pointing away from the plot.
        const int edge = y < plot.top ? plot.top : plot.bottom;
        const int tip = y < plot.top ? edge - 4 : edge + 4;
        const std::array<QPoint, 5> arrow = {QPoint(m + 1, tip), QPoint(m - 2, edge), QPoint(m + 4, edge),
                                             QPoint(m + 1, tip), QPoint(m + 1, edge)};
        painter.drawPolyline(arrow.data(), static_cast<int>(arrow.size()));
    } else {
        painter.drawLine(QPoint(m + 4, y), QPoint(m - 3, y));
        const int first = trigger.edge == TriggerEdge::Rising ? 5 : -5;
        const std::array<QPoint, 4> symbol = {QPoint(m - 3, y + first), QPoint(m + 1, y + first),
                                              QPoint(m + 1, y - first), QPoint(m + 4, y - first)};
        painter.drawPolyline(symbol.data(), static_cast<int>(symbol.size()));
    }
    painter.setClipping(false);

    if (!input.view->levelDrag) return;
    painter.setPen(pens.thin);
    painter.drawLine(QPoint(plot.left, y), QPoint(plot.right, y));
    char buffer[48];
    mLevelDragText.set(channeltext::levelLabel(buffer, sizeof buffer, input.view->channels[source], trigger.level),
                       TextSlot::Encoding::Utf8, mMarkerFont, mFontGeneration, painter.device());
    painter.setPen(pens.textPen);
    drawMarkerValue(painter, input, mLevelDragText, y, painter.device());
}

// The triangle sits above the plot: the 3-pixel pen around its lowest point,
// two rows above the plot, ends a row above the plot's top. The line runs down
// the plot in one column, its last row included.
void GraphRenderer::drawTimeMarker(QPainter& painter, const FrameInput& input, const Rect* area) {
    const Rect& plot = input.layout->plot();
    // In the source's colour, as the level marker: the two belong to one channel.
    const std::size_t source = static_cast<std::size_t>(input.view->trigger.source) & 7u;
    const ChannelPens& pens = mPens[source];
    const int x = input.view->triggerTimeMarkerX;
    if (ink::overlaps(area, Rect{x - 7, plot.top - 10, x + 8, plot.top})) {
        const std::array<QPoint, 5> triangle = {QPoint(x, plot.top - 2), QPoint(x - 5, plot.top - 8),
                                                QPoint(x + 5, plot.top - 8), QPoint(x, plot.top - 2),
                                                QPoint(x, plot.top - 8)};
        painter.setPen(pens.wide);
        painter.drawPolyline(triangle.data(), static_cast<int>(triangle.size()));
    }
    if (ink::overlaps(area, Rect{x, plot.top, x + 1, plot.bottom + 1})) {
        painter.setPen(mTimeMarkerLinePen);
        painter.drawLine(QPoint(x, plot.top), QPoint(x, plot.bottom));
    }

    if (!input.view->timeMarkerDrag || !ink::reaches(area, plot)) return;
    painter.setPen(pens.thin);
    painter.drawLine(QPoint(x, plot.top), QPoint(x, plot.bottom));
    char buffer[48];
    mTimeDragText.set(formatTriggerTime(buffer, sizeof buffer, input.view->triggerTimeUs), TextSlot::Encoding::Utf8,
                      mMarkerFont, mFontGeneration, painter.device());
    painter.setPen(pens.textPen);
    painter.setFont(mMarkerFont);
    const double top = (plot.bottom - 3) - mMarkerAscent;
    const double left = x > (plot.left + plot.right) / 2 ? (x - 5) - mTimeDragText.width() : x + 5;
    mTimeDragText.drawTopLeft(painter, left, top);
}

}  // namespace kvx
