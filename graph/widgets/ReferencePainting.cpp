// The renderer's references: laid under the live traces in a dimmed colour of
// their channel, their names in the channel's label box under its short name.
#include <QPainter>

#include <cmath>

#include "graph/CGraphLayout.h"
#include "graph/ReferenceSet.h"
#include "graph/widgets/GraphRenderer.h"
#include "graph/widgets/PaintHelpers.h"
#include "graph/widgets/TraceRasteriser.h"

namespace kvx {

// Each reference is first turned into whole image pixels in its slot's mReferenceTraces buffer;
// the rasteriser then writes them straight into the image or, when it is not usable, the painter
// draws the same buffer scaled back to client units. Without a reference set nothing is drawn.
void GraphRenderer::drawReferences(QPainter& painter, TraceRasteriser& traces, const FrameInput& input) {
    const ReferenceSet* set = input.references;
    if (set == nullptr) return;
    const double ratio = painter.device()->devicePixelRatioF();
    const Rect& plot = input.layout->plot();
    for (std::size_t slot = 0; slot < set->size() && slot < kReferenceSlots; ++slot) {
        const int k = set->trace(slot).channel;
        // The channel count is tested first, so a reference kept for a channel beyond it does not
        // index the view's channels. A hidden channel hides its references too.
        if (k >= input.channelCount || !input.view->channels[static_cast<std::size_t>(k)].isVisible()) continue;
        const int count = static_cast<int>(std::min<std::size_t>(set->pointCount(slot), kPointsPerChannel));
        const PixelPoint* from = set->points(slot);
        QPoint* to = mReferenceTraces[slot].data();
        // Client columns to the image's own, as loadTrace does for the traces.
        for (int i = 0; i < count; ++i)
            to[i] = QPoint(limit(static_cast<int>(std::floor(limit(from[i].x) * ratio))), limit(from[i].y));
        const QColor& colour = mPens[static_cast<std::size_t>(k)].dimmed;
        if (traces.usable()) {
            // The rasteriser takes bare 0xRRGGBB and adds the opaque alpha itself, so the alpha
            // byte is masked off.
            const std::uint32_t rgb = colour.rgb() & 0xFFFFFFu;
            if (input.view->dotsOnly) {
                traces.dots(to, count, rgb);
            } else {
                traces.polyline(to, count, rgb);
            }
            continue;
        }
        painter.save();
        painter.setPen(paint::tracePen(colour));
        // The clip is set before the scale, so it is in client units; the extra row takes in
        // plot.bottom.
        painter.setClipRect(QRect(plot.left, plot.top, plot.width(), plot.height() + 1));
        // Undoes the ratio already in the points: at 1.5, client column 200 was stored as 300 and
        // lands on 200 again.
        painter.scale(1.0 / ratio, 1.0 / ratio);
        painter.drawPolyline(to, count);
        painter.restore();
    }
}

void GraphRenderer::drawReferenceNames(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    const ReferenceSet* set = input.references;
    if (set == nullptr || set->size() == 0) return;
    painter.setFont(mScaleFont);  // the painter has it already: no switch
    std::array<int, logger::kMaxChannels> lines{};  // names written in each box so far
    for (std::size_t slot = 0; slot < set->size() && slot < kReferenceSlots; ++slot) {
        const ReferenceTrace& trace = set->trace(slot);
        const int k = trace.channel;
        if (k >= input.channelCount) continue;
        TextSlot& name = mReferenceNames[slot];
        name.set(trace.name, TextSlot::Encoding::Utf8, mScaleFont, mFontGeneration, device);
        const Rect& box = input.layout->labelBox(k);
        const int line = lines[static_cast<std::size_t>(k)]++;
        const double left = box.left + 5;
        const double top = box.top + mLabelTextHeight + line * mScaleTextHeight;
        painter.setPen(mPens[static_cast<std::size_t>(k)].dimmedTextPen);
        drawClipped(painter, name, box, left, top);
    }
}

}  // namespace kvx
