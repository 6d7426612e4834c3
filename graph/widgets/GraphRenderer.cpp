#include "graph/widgets/GraphRenderer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graph/CGraphLayout.h"
#include "graph/ChannelTexts.h"
#include "graph/CursorReadouts.h"
#include "graph/GraphColours.h"
#include "graph/GraphViewState.h"
#include "graph/MathChannelPlace.h"
#include "graph/MathChannelTexts.h"
#include "graph/Scales.h"
#include "graph/TimeBaseTable.h"
#include "graph/ReferenceSet.h"
#include "graph/widgets/ObdRowPainter.h"
#include "graph/widgets/InkReach.h"
#include "graph/widgets/PaintHelpers.h"
#include "graph/widgets/ScaleFont.h"
#include "graph/widgets/TraceRasteriser.h"
#include "types/FixedText.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

constexpr int kTimeBaseFontSize = 120;  // tenths of a point
constexpr std::uint32_t kSelectedOutline = rgbColour(16, 0, 0);

constexpr std::string_view kTotalTimeCaption = "Teljes idő:";
constexpr std::string_view kPositionCaption = "Csúszka poz.:";

// "  hh:mm:ss.uuuuuu"; the hours are not limited to two digits.
std::string_view formatDuration(char* buffer, std::size_t size, std::uint64_t us) {
    const std::uint64_t micros = us % 1000000u;
    const std::uint64_t seconds = us / 1000000u;
    const int n = std::snprintf(buffer, size, "  %02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%06" PRIu64,
                                seconds / 3600u, (seconds / 60u) % 60u, seconds % 60u, micros);
    return printedText(buffer, size, n);
}

template <class... Args>
std::string_view format(char* buffer, std::size_t size, const char* pattern, Args... args) {
    const int n = std::snprintf(buffer, size, pattern, args...);
    return printedText(buffer, size, n);
}

}  // namespace

GraphRenderer::GraphRenderer()
    : mSelectedOutlinePen(paint::thinPen(paint::toQColor(kSelectedOutline))),
      mSelectedFill(paint::toQColor(graphcolour::kGrid)),
      mHiddenTextPen(paint::toQColor(graphcolour::kHiddenText)),
      mReadoutPen(paint::toQColor(graphcolour::kCursorA)),
      mCursorAPen(paint::thinPen(paint::toQColor(graphcolour::kCursorA))),
      mCursorBPen(paint::thinPen(paint::toQColor(graphcolour::kCursorB))),
      mTimeMarkerLinePen(paint::thinPen(QColor(80, 80, 80))) {}

void GraphRenderer::drawBackground(QImage& target, const CGraphLayout& layout) {
    mBackground.draw(target, layout, mObdRows);
}

void GraphRenderer::copyBackground(QImage& frame, const QImage& background) {
    // RGB32 pixels are opaque premultiplied ones (alpha byte 0xFF): a window
    // image with alpha takes them as they are.
    const bool sameBytes = frame.format() == background.format() ||
                           (background.format() == QImage::Format_RGB32 &&
                            frame.format() == QImage::Format_ARGB32_Premultiplied);
    if (sameBytes && frame.size() == background.size()) {
        if (frame.bytesPerLine() == background.bytesPerLine()) {
            std::memcpy(frame.bits(), background.constBits(), static_cast<std::size_t>(frame.sizeInBytes()));
            return;
        }
        // A frame inside a larger image (the window's part of it): row by row.
        const auto rowBytes = static_cast<std::size_t>(frame.width()) * 4;
        uchar* to = frame.bits();
        const uchar* from = background.constBits();
        for (int y = 0; y < frame.height(); ++y, to += frame.bytesPerLine(), from += background.bytesPerLine())
            std::memcpy(to, from, rowBytes);
        return;
    }
    // Sizes differ only between creation and the first size change: black, then what overlaps.
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), background);
}

void GraphRenderer::updateFonts(const CGraphLayout& layout, const QPaintDevice* device) {
    const Rect& box = layout.scaleBox(0);
    const FontKey key{layout.fontLarge(), layout.fontMedium(), box.width(), box.height(),
                      device->logicalDpiX(), device->logicalDpiY()};
    if (key == mFontKey) return;
    mFontKey = key;
    ++mFontGeneration;

    mLabelFont = programFont(kFontArialBlack, std::max(1, layout.fontLarge()));
    mMarkerFont = programFont(kFontArialBlack, std::max(1, layout.fontMedium()));
    mTimeBaseFont = programFont(kFontArialBlack, kTimeBaseFontSize);
    mScaleFont = ScaleFont::find(box, device).font;

    mLabelTextHeight = QFontMetricsF(mLabelFont, device).height();
    const QFontMetricsF scaleMetrics(mScaleFont, device);
    mScaleTextHeight = scaleMetrics.height();
    // Readout line step: 0.8 of the height of "PROBA", rounded.
    mReadoutStep = static_cast<int>(std::trunc(0.8 * scaleMetrics.height() + 0.5));
    mTimeBaseTextHeight = QFontMetricsF(mTimeBaseFont, device).height();
    const QFontMetricsF markerMetrics(mMarkerFont, device);
    mMarkerTextHeight = markerMetrics.height();
    mMarkerAscent = markerMetrics.ascent();
}

void GraphRenderer::updatePens(const GraphViewState& view) {
    for (std::size_t k = 0; k < logger::kMaxChannels; ++k) updatePens(mPens[k], view.channels[k].colour);
}

void GraphRenderer::updatePens(ChannelPens& pens, std::uint32_t colour) {
    if (pens.colour == colour) return;
    pens.colour = colour;
    pens.text = paint::toQColor(colour);
    pens.thin = paint::thinPen(pens.text);
    pens.trace = paint::tracePen(pens.text);
    pens.wide = paint::widePen(pens.text);
    pens.textPen = QPen(pens.text);
    pens.dimmed = paint::dimmed(pens.text);
    pens.dimmedTextPen = QPen(pens.dimmed);
}

int GraphRenderer::channelAt(const FrameInput& input, int step) const {
    const int n = input.channelCount;
    // With the math channel selected no channel is: channel 1 comes first.
    const int selected = input.view->selectedChannel == kMathChannelIndex ? n - 1 : selectedInput(*input.view, n);
    return (selected + 1 + step) % n;
}

namespace {

// The counts kept within what the renderer holds.
FrameInput withinLimits(const FrameInput& input) {
    FrameInput in = input;
    in.channelCount = std::clamp(in.channelCount, 1, static_cast<int>(logger::kMaxChannels));
    in.pointCount = std::clamp(in.pointCount, 0, static_cast<int>(GraphRenderer::kPointsPerChannel));
    return in;
}

}  // namespace

FrameInput GraphRenderer::prepare(const FrameInput& input, const QImage& frame) {
    const FrameInput in = withinLimits(input);
    updateFonts(*in.layout, &frame);
    updatePens(*in.view);
    if (mathShown(in)) updatePens(mMathPens, in.math->colour);
    return in;
}

GraphRenderer::FrameKey GraphRenderer::keyOf(const QImage& frame, const QImage& background, const FrameInput& in) const {
    const CGraphLayout& layout = *in.layout;
    FrameKey key;
    key.bits = frame.constBits();
    key.bytesPerLine = frame.bytesPerLine();
    key.width = frame.width();
    key.height = frame.height();
    key.format = static_cast<int>(frame.format());
    key.ratio = frame.devicePixelRatio();
    key.background = background.cacheKey();
    key.fontGeneration = mFontGeneration;
    key.channelCount = in.channelCount;
    key.cursorsShown = in.cursorsShown;
    key.plot = layout.plot();
    key.track = layout.track();
    key.obdArea = layout.obdArea();
    key.timeBaseBox = layout.timeBaseBox();
    key.obdRowCount = layout.obdRowCount();
    key.rows = mObdRows;
    key.rowsActive = activeRows(layout);
    key.references = in.references;
    key.referenceGeneration = in.references != nullptr ? in.references->generation() : 0;
    key.view = *in.view;
    if (mathShown(in)) key.math = *in.math;
    return key;
}

void GraphRenderer::drawFrame(QImage& frame, const QImage& background, const FrameInput& input) {
    if (input.layout == nullptr || input.view == nullptr) return;
    const FrameInput in = prepare(input, frame);
    copyBackground(frame, background);

    // Traces go straight into the image's own pixels, clipped to the plot (one pixel taller at the bottom).
    const Rect& plot = in.layout->plot();
    TraceRasteriser traces(frame, paint::toImagePixels(Rect{plot.left, plot.top, plot.right, plot.bottom + 1},
                                                       frame.devicePixelRatio()));
    QPainter painter(&frame);
    drawLayers(painter, traces, in, &frame, nullptr);
    mLastKey = keyOf(frame, background, in);
    keepDrawnTraces(in);
}

void GraphRenderer::keepDrawnTraces(const FrameInput& in) {
    mDrawnPointCount = in.pointCount;
    mDrawnMath = mathShown(in);
    if (mDrawnMath) std::copy_n(mMathTrace.begin(), in.pointCount, mDrawnMathTrace.begin());
    for (int k = 0; k < in.channelCount; ++k) {
        const std::size_t index = static_cast<std::size_t>(k);
        std::copy_n(mTraces[index].begin(), in.pointCount, mDrawnTraces[index].begin());
    }
}

namespace {

bool sameBytes(const QImage& frame, const QImage& background) {
    return frame.format() == background.format() ||
           (background.format() == QImage::Format_RGB32 && frame.format() == QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

bool GraphRenderer::drawLiveFrame(QImage& frame, const QImage& background, const FrameInput& input, bool frameKept) {
    if (input.layout == nullptr || input.view == nullptr) return false;
    if (frameKept && sameBytes(frame, background) && frame.size() == background.size() && mLastKey.bits != nullptr) {
        const FrameInput in = prepare(input, frame);
        if (keyOf(frame, background, in) == mLastKey) {
            drawLiveAreas(frame, background, in);
            keepDrawnTraces(in);
            return true;
        }
    }
    drawFrame(frame, background, input);
    return false;
}

bool GraphRenderer::keepsLastFrame(const QImage& frame, const QImage& background, const FrameInput& input) const {
    if (input.layout == nullptr || input.view == nullptr || mLastKey.bits == nullptr) return false;
    if (!sameBytes(frame, background) || frame.size() != background.size()) return false;
    return keyOf(frame, background, withinLimits(input)) == mLastKey;
}

using ink::overlaps;
using ink::reaches;

// The pixels the zero markers' arrows can cover: a 3-pixel pen along each
// visible channel's arrow, from a pixel right of the strip's left edge to four
// left of its right edge, five above and below the zero level.
Rect GraphRenderer::zeroMarkerInk(const FrameInput& input) const {
    const Rect& strip = input.layout->zeroStrip();
    Rect ink;
    for (int k = 0; k < input.channelCount; ++k) {
        const ChannelView& channel = input.view->channels[static_cast<std::size_t>(k)];
        if (!channel.isVisible()) continue;
        ink = ink.united(Rect{strip.left, channel.zeroY - 7, strip.right - 2, channel.zeroY + 8});
    }
    if (mathShown(input)) ink = ink.united(Rect{strip.left, input.math->zeroY - 7, strip.right - 2, input.math->zeroY + 8});
    return ink;
}

unsigned GraphRenderer::activeRows(const CGraphLayout& layout) const {
    unsigned active = 0;
    if (mObdRows == nullptr) return active;
    for (int k = 0; k < layout.obdRowCount() && k < 32; ++k)
        if (mObdRows->rowActive(k)) active |= 1u << k;
    return active;
}

void GraphRenderer::copyBackgroundArea(QImage& frame, const QImage& background, const Rect& area) {
    const auto rowBytes = static_cast<std::size_t>(area.width()) * 4;
    uchar* to = frame.bits() + static_cast<qsizetype>(area.top) * frame.bytesPerLine() + area.left * 4;
    const uchar* from = background.constBits() + static_cast<qsizetype>(area.top) * background.bytesPerLine() + area.left * 4;
    for (int y = area.top; y < area.bottom; ++y, to += frame.bytesPerLine(), from += background.bytesPerLine())
        std::memcpy(to, from, rowBytes);
}

Rect GraphRenderer::readoutLineBox(const CGraphLayout& layout, int line, int right) const {
    const int top = layout.frame().top + line * mReadoutStep;
    return Rect{layout.readoutX(), top, right, top + static_cast<int>(std::ceil(mScaleTextHeight))};
}

std::array<Rect, GraphRenderer::kLiveAreas> GraphRenderer::liveAreas(const CGraphLayout& layout, int width, int height,
                                                                    bool cursorsShown) const {
    const Rect& plot = layout.plot();
    // Rows without a PID or inactive draw nothing over their background: then
    // the rows stay as the last frame left them.
    const bool rows = activeRows(layout) != 0;
    const Rect whole{0, 0, width, height};
    // Of the readout column only the total time and the position change with
    // new data; with the cursors shown, the column's eleven lines (the
    // cursors' ones included) and a line to spare are taken whole.
    const auto readoutArea = [&](int firstLine, int lastLine) {
        return Rect{layout.readoutX() - 2 * ink::kSlack, readoutLineBox(layout, firstLine, width).top - ink::kSlack,
                    width, readoutLineBox(layout, lastLine, width).bottom + ink::kSlack}
            .intersected(whole);
    };
    return {
        Rect{plot.left, plot.top, plot.right, plot.bottom + 1}.intersected(whole),
        // The whole scroll row: an edge across a button's outline could end the outline's stroke differently.
        layout.stepBack1().united(layout.stepFwd1()).united(layout.track()).grown(2).intersected(whole),
        cursorsShown ? readoutArea(0, 12) : readoutArea(1, 1),
        cursorsShown ? Rect{} : readoutArea(3, 3),
        rows ? layout.obdArea().intersected(whole) : Rect{},
    };
}

namespace {

// Bits from..from + count - 1 (count at most 16) of a ground mask row, bit 0 first.
unsigned maskBits(const std::uint64_t* row, int from, int count) {
    const int word = from >> 6;
    const int shift = from & 63;
    std::uint64_t bits = row[word] >> shift;
    if (shift + count > 64) bits |= row[word + 1] << (64 - shift);
    return static_cast<unsigned>(bits & ((std::uint64_t{1} << count) - 1));
}

// One row of a 16-column group put back: ground, and the background's own
// pixel where a bit of `marked` says the background has more than ground
// there. A whole group is written four pixels a store: these rows are the
// ones the display server has just read, so each store waits for its cache
// line, and fewer, wider stores keep more lines in flight.
void restoreGroupRow(std::uint32_t* to, const std::uint32_t* from, unsigned marked, int width, std::uint32_t ground) {
#if defined(__SSE2__)
    if (width == 16) {
        const __m128i groundLanes = _mm_set1_epi32(static_cast<int>(ground));
        if (marked == 0) {
            for (int x = 0; x < 16; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), groundLanes);
            return;
        }
        const __m128i lanes = _mm_setr_epi32(1, 2, 4, 8);
        for (int x = 0; x < 16; x += 4) {
            const __m128i bits = _mm_set1_epi32(static_cast<int>((marked >> x) & 0xFu));
            const __m128i grid = _mm_cmpeq_epi32(_mm_and_si128(bits, lanes), lanes);
            const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                             _mm_or_si128(_mm_and_si128(grid, back), _mm_andnot_si128(grid, groundLanes)));
        }
        return;
    }
#endif
    for (int x = 0; x < width; ++x) to[x] = (marked >> x) & 1u ? from[x] : ground;
}

}  // namespace

// The plot of a live frame, before the new traces: the background goes back
// wherever the last traces may have drawn. Everything else drawn in the plot
// is drawn again after this, so putting back more than the traces' pixels is
// harmless. The plot is taken in groups of 16 columns, a cache line of a row:
// in each group the rows each trace's segments span (their ends' bounding
// boxes), merged over the traces, are restored a line at a time. A dense trace
// (a crank sensor's teeth) sets nearly every pixel of such a block anyway, and
// walking it pixel by pixel comes back to every line 16 times, column by
// column, from further out in the cache hierarchy each time: rows a frame's
// width apart share a few cache sets.
void GraphRenderer::restoreUnderLastTraces(QImage& frame, const QImage& background, const Rect& clip,
                                           const GraphViewState& view, int channelCount) {
    if (clip.isEmpty() || mDrawnPointCount <= 0) return;
    constexpr int kGroup = 16;
    constexpr int kChannels = kTraceSlots;
    const int firstGroup = clip.left / kGroup;
    const int groups = (clip.right - 1) / kGroup - firstGroup + 1;
    const std::size_t entries = static_cast<std::size_t>(groups) * kChannels;
    if (mSpanTop.size() < entries) {  // grows with the window only
        mSpanTop.resize(entries);
        mSpanBottom.resize(entries);
    }
    std::fill_n(mSpanTop.begin(), entries, std::numeric_limits<int>::max());
    std::fill_n(mSpanBottom.begin(), entries, std::numeric_limits<int>::min());
    // Columns xa..xb and rows ya..yb (inclusive) of channel k.
    const auto cover = [&](int k, int xa, int xb, int ya, int yb) {
        xa = std::max(xa, clip.left);
        xb = std::min(xb, clip.right - 1);
        ya = std::max(ya, clip.top);
        yb = std::min(yb, clip.bottom - 1);
        if (xa > xb || ya > yb) return;
        for (int g = xa / kGroup; g <= xb / kGroup; ++g) {
            const std::size_t slot = static_cast<std::size_t>(g - firstGroup) * kChannels + static_cast<std::size_t>(k);
            mSpanTop[slot] = std::min(mSpanTop[slot], ya);
            mSpanBottom[slot] = std::max(mSpanBottom[slot], yb);
        }
    };
    // The math trace's gaps draw nothing: a segment with a gap at an end covers no row.
    const auto coverTrace = [&](int k, const QPoint* p) {
        if (view.dotsOnly) {
            for (int i = 0; i < mDrawnPointCount; ++i)
                if (p[i].y() != kFillGapY) cover(k, p[i].x(), p[i].x(), p[i].y(), p[i].y());
            return;
        }
        for (int i = 0; i + 1 < mDrawnPointCount; ++i) {
            if (p[i].y() == kFillGapY || p[i + 1].y() == kFillGapY) continue;
            cover(k, std::min(p[i].x(), p[i + 1].x()), std::max(p[i].x(), p[i + 1].x()),
                  std::min(p[i].y(), p[i + 1].y()), std::max(p[i].y(), p[i + 1].y()));
        }
    };
    for (int k = 0; k < channelCount && k < logger::kMaxChannels; ++k) {
        if (!view.channels[static_cast<std::size_t>(k)].isVisible()) continue;
        coverTrace(k, mDrawnTraces[static_cast<std::size_t>(k)].data());
    }
    if (mDrawnMath) coverTrace(logger::kMaxChannels, mDrawnMathTrace.data());

    uchar* frameBits = frame.bits();
    const uchar* backgroundBits = background.constBits();
    const qsizetype frameStride = frame.bytesPerLine();
    const qsizetype backgroundStride = background.bytesPerLine();
    for (int g = 0; g < groups; ++g) {
        // The group's spans, sorted by their top, then merged where they meet.
        std::array<std::pair<int, int>, kChannels> spans;
        int count = 0;
        for (int k = 0; k < kChannels; ++k) {
            const std::size_t entry = static_cast<std::size_t>(g) * kChannels + static_cast<std::size_t>(k);
            if (mSpanTop[entry] > mSpanBottom[entry]) continue;
            std::pair<int, int> span{mSpanTop[entry], mSpanBottom[entry] + 1};
            int at = count++;
            for (; at > 0 && spans[static_cast<std::size_t>(at - 1)].first > span.first; --at)
                spans[static_cast<std::size_t>(at)] = spans[static_cast<std::size_t>(at - 1)];
            spans[static_cast<std::size_t>(at)] = span;
        }
        const int left = std::max((firstGroup + g) * kGroup, clip.left);
        const int width = std::min((firstGroup + g + 1) * kGroup, clip.right) - left;
        for (int j = 0; j < count;) {
            const int top = spans[static_cast<std::size_t>(j)].first;
            int bottom = spans[static_cast<std::size_t>(j)].second;
            for (++j; j < count && spans[static_cast<std::size_t>(j)].first <= bottom; ++j)
                bottom = std::max(bottom, spans[static_cast<std::size_t>(j)].second);
            for (int y = top; y < bottom; ++y) {
                auto* to = reinterpret_cast<std::uint32_t*>(frameBits + y * frameStride) + left;
                const std::uint64_t* mask =
                    mGroundMask.data() + static_cast<std::ptrdiff_t>(y - mGroundMaskRect.top) * mGroundMaskWords;
                const unsigned marked = maskBits(mask, left - mGroundMaskRect.left, width);
                // Grid pixels: only these are read from the background.
                const auto* from = reinterpret_cast<const std::uint32_t*>(backgroundBits + y * backgroundStride) + left;
                restoreGroupRow(to, from, marked, width, kGround);
            }
        }
    }
}

void GraphRenderer::updateGroundMask(const QImage& background, const Rect& plotArea) {
    if (mGroundMaskRect == plotArea && mGroundMaskBackground == background.cacheKey() && !mGroundMask.empty()) return;
    mGroundMaskRect = plotArea;
    mGroundMaskBackground = background.cacheKey();
    mGroundMaskWords = (plotArea.width() + 63) / 64;
    mGroundMask.assign(static_cast<std::size_t>(mGroundMaskWords) * static_cast<std::size_t>(plotArea.height()), 0);
    for (int y = plotArea.top; y < plotArea.bottom; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(background.constScanLine(y));
        std::uint64_t* words = mGroundMask.data() + static_cast<std::ptrdiff_t>(y - plotArea.top) * mGroundMaskWords;
        for (int x = plotArea.left; x < plotArea.right; ++x) {
            const int mx = x - plotArea.left;
            if (row[x] != kGround) words[mx >> 6] |= std::uint64_t{1} << (mx & 63);
        }
    }
}

// The live areas: everything that changes while only new data arrive lies in
// them (traces in the plot, the time track's thumb and picture, the total time
// and position readouts right of the frame, the OBD rows' values). Each is
// restored from the background and gets every step that can reach it, drawn
// through an image of its own pixels so nothing outside it changes.
void GraphRenderer::drawLiveAreas(QImage& frame, const QImage& background, const FrameInput& in) {
    const CGraphLayout& layout = *in.layout;
    const Rect& plot = layout.plot();
    // The areas are client rectangles; the restores, the traces and the
    // views work on the image's own pixels (more of them on a dense screen).
    const double ratio = frame.devicePixelRatio();
    const Rect whole{0, 0, frame.width(), frame.height()};
    const std::array<Rect, kLiveAreas> areas =
        liveAreas(layout, static_cast<int>(std::lround(frame.width() / ratio)),
                  static_cast<int>(std::lround(frame.height() / ratio)), in.cursorsShown);
    const Rect traceClip = paint::toImagePixels(Rect{plot.left, plot.top, plot.right, plot.bottom + 1}, ratio);
    // In the plot everything but the traces is drawn opaque and without
    // smoothing, so drawing it again over itself changes no pixel: taking the
    // last traces away is enough, the rest of the plot stays. A dragged
    // marker's value is smoothed text: then the plot is restored whole.
    const GraphViewState& view = *in.view;
    const bool plotTextFree = !view.levelDrag && !view.timeMarkerDrag && !view.mathZeroDrag &&
                              std::find(view.zeroDrag.begin(), view.zeroDrag.end(), true) == view.zeroDrag.end();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Rect& area = areas[i];
        const Rect pixels = paint::toImagePixels(area, ratio).intersected(whole);
        if (pixels.isEmpty()) continue;
        if (i == 0 && plotTextFree) {
            updateGroundMask(background, pixels);
            restoreUnderLastTraces(frame, background, traceClip.intersected(pixels), view, in.channelCount);
        } else {
            copyBackgroundArea(frame, background, pixels);
        }
        LiveArea& live = mLiveAreas[i];
        const uchar* first =
            frame.constBits() + static_cast<qsizetype>(pixels.top) * frame.bytesPerLine() + pixels.left * 4;
        if (live.area != pixels || live.view.constBits() != first || live.view.bytesPerLine() != frame.bytesPerLine() ||
            live.view.format() != frame.format() || live.view.devicePixelRatio() != ratio) {
            live.area = pixels;
            live.view = QImage(frame.bits() + static_cast<qsizetype>(pixels.top) * frame.bytesPerLine() + pixels.left * 4,
                               pixels.width(), pixels.height(), frame.bytesPerLine(), frame.format());
            live.view.setDevicePixelRatio(ratio);
        }
        TraceRasteriser traces(frame, traceClip.intersected(pixels));
        QPainter painter(&live.view);
        painter.translate(-pixels.left / ratio, -pixels.top / ratio);
        drawLayers(painter, traces, in, &frame, &area);
    }
}

void GraphRenderer::drawLayers(QPainter& painter, TraceRasteriser& traces, const FrameInput& in,
                               const QPaintDevice* device, const Rect* area) {
    const CGraphLayout& layout = *in.layout;
    const Rect& plot = layout.plot();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // 1. Scroll row: step buttons and the time track.
    if (reaches(area, layout.stepBack1().united(layout.stepFwd1()).united(layout.track())))
        mTimeTrack.draw(painter, layout, in.view->timeTrack.snapshot());
    // 2. Fonts are ready; texts have a transparent ground and are placed by their top-left corner.
    painter.setBackgroundMode(Qt::TransparentMode);
    // 3. The selected channel's label box.
    if (reaches(area, selectedLabelBox(in))) drawSelectedLabelBox(painter, in);
    // 4. Zero-level markers (a dragged one's line and value lie in the plot).
    const bool zeroDragged = in.view->mathZeroDrag ||
                             std::find(in.view->zeroDrag.begin(), in.view->zeroDrag.end(), true) != in.view->zeroDrag.end();
    if (zeroDragged ? reaches(area, layout.zeroStrip().united(plot)) : overlaps(area, zeroMarkerInk(in)))
        drawZeroMarkers(painter, in, device);
    // 5. Trigger level and time markers.
    drawTriggerMarkers(painter, in, area);
    // 7. Traces, short names and scale texts, channel by channel in the order of
    //    step 4. Names and scale texts lie in their own boxes, apart from the plot
    //    and from each other, so each kind is written in one pass with one font.
    const Rect traceClip{plot.left, plot.top, plot.right, plot.bottom + 1};
    if (area == nullptr || !area->intersected(traceClip).isEmpty()) drawTraces(painter, traces, in);
    Rect boxes;
    for (int k = 0; k < logger::kMaxChannels; ++k) boxes = boxes.united(layout.labelBox(k)).united(layout.scaleBox(k));
    // Their ink stays inside their boxes: a text that could reach over an edge is clipped to it.
    if (overlaps(area, boxes)) {
        drawShortNames(painter, in, device);
        drawScaleTexts(painter, in, device);
        drawReferenceNames(painter, in, device);  // in the scale font, set already
    }
    // 8. OBD row values.
    if (reaches(area, layout.obdArea())) drawObdRowValues(painter, in);
    // 9. Cursor lines.
    if (in.cursorsShown && reaches(area, plot.united(layout.obdArea()))) drawCursorLines(painter, in);
    // 10. Time-base label.
    if (reaches(area, layout.timeBaseBox())) drawTimeBaseLabel(painter, in, device);
    // 11. Readout column.
    if (reaches(area, Rect{layout.readoutX(), 0, layout.client().right, layout.client().bottom}))
        drawReadouts(painter, in, device, area);
}

Rect GraphRenderer::selectedLabelBox(const FrameInput& input) const {
    if (mathSelected(*input.view, input.math)) {
        const int box = mathLabelBox(input.channelCount);
        return box < 0 ? Rect{} : input.layout->labelBox(box);
    }
    return input.layout->labelBox(selectedInput(*input.view, input.channelCount));
}

void GraphRenderer::drawSelectedLabelBox(QPainter& painter, const FrameInput& input) {
    const Rect box = selectedLabelBox(input);
    if (box.isEmpty()) return;
    painter.setPen(mSelectedOutlinePen);
    painter.setBrush(mSelectedFill);
    painter.drawRect(paint::outlineOf(box));
    painter.setBrush(Qt::NoBrush);
}

void GraphRenderer::drawArrow(QPainter& painter, const Rect& strip, int y) {
    const std::array<QPoint, 5> arrow = {QPoint(strip.left + 1, y), QPoint(strip.right - 4, y - 5),
                                         QPoint(strip.right - 4, y + 5), QPoint(strip.left + 1, y),
                                         QPoint(strip.right - 4, y)};
    painter.drawPolyline(arrow.data(), static_cast<int>(arrow.size()));
}

void GraphRenderer::drawZeroMarkers(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    const CGraphLayout& layout = *input.layout;
    const Rect& strip = layout.zeroStrip();
    const Rect& plot = layout.plot();
    const bool mathOnTop = mathSelected(*input.view, input.math);
    if (mathShown(input) && !mathOnTop) drawMathZeroMarker(painter, input, device);
    for (int step = 0; step < input.channelCount; ++step) {
        const int k = channelAt(input, step);
        const ChannelView& channel = input.view->channels[static_cast<std::size_t>(k)];
        if (!channel.isVisible()) continue;
        const ChannelPens& pens = mPens[static_cast<std::size_t>(k)];
        const int y = channel.zeroY;
        painter.setPen(pens.wide);
        drawArrow(painter, strip, y);

        if (input.view->zeroDrag[static_cast<std::size_t>(k)]) {
            painter.setPen(pens.thin);
            painter.drawLine(QPoint(plot.left, y), QPoint(plot.right, y));
            char buffer[48];
            mZeroDragText.set(channeltext::zeroLineLabel(buffer, sizeof buffer, channel), TextSlot::Encoding::Utf8,
                              mMarkerFont, mFontGeneration, device);
            painter.setPen(pens.textPen);
            drawMarkerValue(painter, input, mZeroDragText, y, device);
        }
    }
    if (mathOnTop) drawMathZeroMarker(painter, input, device);
}

// A value next to a dragged marker: right-aligned at plot.right - 2, its top at
// y in the plot's top sixteenth, else its baseline 3 pixels above y.
void GraphRenderer::drawMarkerValue(QPainter& painter, const FrameInput& input, TextSlot& slot, int y,
                                    const QPaintDevice*) {
    const Rect& plot = input.layout->plot();
    const double right = plot.right - 2;
    const double top = y < plot.top + plot.height() / 16 ? y : (y - 3) - mMarkerAscent;
    painter.setFont(mMarkerFont);
    slot.drawTopLeft(painter, right - slot.width(), top);
}

const QPen& GraphRenderer::textPenOf(const FrameInput& input, int k) const {
    const std::size_t index = static_cast<std::size_t>(k);
    return input.view->channels[index].isVisible() ? mPens[index].textPen : mHiddenTextPen;
}

void GraphRenderer::drawTraces(QPainter& painter, TraceRasteriser& traces, const FrameInput& input) {
    drawReferences(painter, traces, input);
    if (input.pointCount <= 0) return;
    const bool mathOnTop = mathSelected(*input.view, input.math);
    if (mathShown(input) && !mathOnTop) drawMathTrace(painter, traces, input);
    const Rect& plot = input.layout->plot();
    const QRect traceClip(plot.left, plot.top, plot.width(), plot.height() + 1);
    const bool dots = input.view->dotsOnly;
    for (int step = 0; step < input.channelCount; ++step) {
        const int k = channelAt(input, step);
        const std::size_t index = static_cast<std::size_t>(k);
        if (!input.view->channels[index].isVisible()) continue;
        const QPoint* points = mTraces[index].data();
        const ChannelPens& pens = mPens[index];
        if (traces.usable()) {
            const std::uint32_t rgb = pens.text.rgb() & 0xFFFFFFu;
            if (dots) {
                traces.dots(points, input.pointCount, rgb);
            } else {
                traces.polyline(points, input.pointCount, rgb);
            }
            continue;
        }
        // Not a 32-bit image: the painter draws them instead, in the image's own pixels.
        painter.save();
        painter.setPen(pens.trace);
        painter.setClipRect(traceClip);
        const double ratio = painter.device()->devicePixelRatioF();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        if (dots) {
            painter.drawPoints(points, input.pointCount);
        } else {
            painter.drawPolyline(points, input.pointCount);
        }
        painter.restore();
    }
    if (mathOnTop) drawMathTrace(painter, traces, input);
}

void GraphRenderer::drawShortNames(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    painter.setFont(mLabelFont);
    for (int step = 0; step < input.channelCount; ++step) {
        const int k = channelAt(input, step);
        const std::size_t index = static_cast<std::size_t>(k);
        TextSlot& name = mShortNames[index];
        name.set(input.view->channels[index].shortNameText(), TextSlot::Encoding::Cp1250, mLabelFont, mFontGeneration,
                 device);
        const Rect& box = input.layout->labelBox(k);
        painter.setPen(textPenOf(input, k));
        drawClipped(painter, name, box, box.left + 5, box.top);
    }
    drawMathName(painter, input, device);
}

void GraphRenderer::drawClipped(QPainter& painter, const TextSlot& text, const Rect& box, double left, double top) {
    const bool clip = paint::clipNeeded(box, left, top, text.inkRect());
    if (clip) painter.setClipRect(paint::toQRect(box));
    text.drawTopLeft(painter, left, top);
    if (clip) painter.setClipping(false);
}

void GraphRenderer::drawCentred(QPainter& painter, const TextSlot& text, const Rect& box) const {
    const double height = mScaleTextHeight;
    const double left = (box.left + box.right) / 2 - text.width() / 2.0;
    const double top = (box.top + box.bottom) / 2 + static_cast<int>(height) / 2 - height;
    drawClipped(painter, text, box, left, top);
}

void GraphRenderer::drawScaleTexts(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    painter.setFont(mScaleFont);
    for (int step = 0; step < input.channelCount; ++step) {
        const int k = channelAt(input, step);
        const std::size_t index = static_cast<std::size_t>(k);
        const ChannelView& channel = input.view->channels[index];
        char buffer[32];
        const std::string_view text = channeltext::scaleLabel(buffer, sizeof buffer, channel);
        TextSlot& scale = mScaleTexts[index];
        scale.set(text, TextSlot::Encoding::Utf8, mScaleFont, mFontGeneration, device);
        painter.setPen(textPenOf(input, k));
        drawCentred(painter, scale, input.layout->scaleBox(k));
    }
    drawMathScaleTexts(painter, input, device);
}

// The static part of the OBD rows went into the background; their values come here.
void GraphRenderer::drawObdRowValues(QPainter& painter, const FrameInput& input) {
    if (mObdRows == nullptr) return;
    for (int k = 0; k < input.layout->obdRowCount(); ++k) mObdRows->drawRowValues(painter, k);
}

// Cursor A and B lines over the plot and the active OBD rows: drawn here, in the
// label font, by the cursors' drawing.
void GraphRenderer::drawCursorLines(QPainter& painter, const FrameInput& input) {
    const CGraphLayout& layout = *input.layout;
    const Rect& plot = layout.plot();
    const GraphViewState& view = *input.view;
    const struct {
        int x;
        int y;
        const QPen& pen;
    } lines[] = {{view.cursorAX, view.cursorAY, mCursorAPen}, {view.cursorBX, view.cursorBY, mCursorBPen}};
    for (const auto& line : lines) {
        painter.setPen(line.pen);
        painter.drawLine(QPoint(plot.left + line.x, plot.top), QPoint(plot.left + line.x, plot.bottom));
        if (mObdRows != nullptr) {
            for (int k = 0; k < logger::kMaxChannels; ++k) {
                if (!mObdRows->rowActive(k)) continue;
                const Rect& inner = layout.obdRow(k).inner;
                painter.drawLine(QPoint(inner.left + line.x, inner.top), QPoint(inner.left + line.x, inner.bottom));
            }
        }
        painter.drawLine(QPoint(plot.left, plot.top + line.y), QPoint(plot.right, plot.top + line.y));
    }
}

void GraphRenderer::drawTimeBaseLabel(QPainter& painter, const FrameInput& input, const QPaintDevice* device) {
    const Rect& box = input.layout->timeBaseBox();
    const TimeBaseStep& step = kTimeBaseTable[static_cast<std::size_t>(input.view->timeBaseIndex())];
    mTimeBaseText.set(step.text(), TextSlot::Encoding::Utf8, mTimeBaseFont, mFontGeneration, device);
    painter.setPen(mReadoutPen);
    painter.setFont(mTimeBaseFont);
    const double cx = (box.left + box.right) / 2;
    const double bottom = (box.top + box.bottom) / 2 + static_cast<int>(mTimeBaseTextHeight) / 2;
    mTimeBaseText.drawTopLeft(painter, cx - mTimeBaseText.width() / 2.0, bottom - mTimeBaseTextHeight);
}

void GraphRenderer::drawReadouts(QPainter& painter, const FrameInput& input, const QPaintDevice* device,
                                 const Rect* area) {
    const CGraphLayout& layout = *input.layout;
    const int x = layout.readoutX();
    const int y0 = layout.frame().top;
    const int s = mReadoutStep;
    // A line is written where its text can reach the area (lines are closer than a text's height).
    const auto lineReaches = [&](int line) { return reaches(area, readoutLineBox(layout, line, layout.client().right)); };
    mTotalTimeCaption.set(kTotalTimeCaption, TextSlot::Encoding::Utf8, mScaleFont, mFontGeneration, device);
    mPositionCaption.set(kPositionCaption, TextSlot::Encoding::Utf8, mScaleFont, mFontGeneration, device);
    mReadoutNumbers.setFont(mScaleFont, mFontGeneration, device);
    char buffer[48];
    painter.setPen(mReadoutPen);
    painter.setFont(mScaleFont);
    if (lineReaches(0)) mTotalTimeCaption.drawTopLeft(painter, x, y0);
    if (lineReaches(1))
        mReadoutNumbers.drawTopLeft(painter, x, y0 + s, formatDuration(buffer, sizeof buffer, input.totalAcquiredTimeUs));
    if (lineReaches(2)) mPositionCaption.drawTopLeft(painter, x, y0 + 2 * s);
    if (lineReaches(3)) {
        mReadoutNumbers.drawTopLeft(painter, x, y0 + 3 * s,
                                    formatDuration(buffer, sizeof buffer, input.view->timeTrack.position()));
    }
    if (input.cursorsShown) drawCursorReadouts(painter, input, x, y0, s);
}

// Lines y0 + 5s to y0 + 10s of the readout column (dt, f, Va, Vb, dV) while the
// cursors are shown: written here by the cursors' drawing.
// ASCII lines from the kept character layouts; the few that are not ("f = ∞ Hz",
// a unit such as "°C") are laid out by the painter.
void GraphRenderer::drawReadoutLine(QPainter& painter, int x, int y, std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        mReadoutNumbers.drawTopLeft(painter, x, y, text);
        return;
    }
    painter.drawText(QRectF(x, y, 10000, 10000), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void GraphRenderer::drawCursorReadouts(QPainter& painter, const FrameInput& input, int x, int y0, int step) {
    const cursors::Readouts r = cursors::compute(*input.view, input.layout->plot(), input.math);
    char buffer[64];
    mReadoutNumbers.drawTopLeft(painter, x, y0 + 5 * step, format(buffer, sizeof buffer, "dt = %.4f ms", r.dtMs));
    drawReadoutLine(painter, x, y0 + 6 * step, cursors::formatFrequency(buffer, sizeof buffer, r.fHz));
    const struct {
        std::string_view name;
        double value;
    } lines[] = {{"Va", r.va}, {"Vb", r.vb}, {"dV", r.dv}};
    if (mathSelected(*input.view, input.math)) {
        // The math channel's quantities, in its unit and colour.
        const std::string_view unit = mathUnit(input);
        painter.setPen(mMathPens.textPen);
        for (int k = 0; k < 3; ++k) {
            drawReadoutLine(painter, x, y0 + (8 + k) * step,
                            mathtext::readout(buffer, sizeof buffer, lines[k].name, lines[k].value, unit));
        }
        painter.setPen(mReadoutPen);
        return;
    }
    const int c = selectedInput(*input.view, logger::kMaxChannels);
    const ChannelView& channel = input.view->channels[static_cast<std::size_t>(c)];
    painter.setPen(textPenOf(input, c));
    for (int k = 0; k < 3; ++k) {
        const std::string_view text = channeltext::readout(buffer, sizeof buffer, lines[k].name, lines[k].value, channel);
        drawReadoutLine(painter, x, y0 + (8 + k) * step, text);
    }
    painter.setPen(mReadoutPen);
}

}  // namespace kvx
