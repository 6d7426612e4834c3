/*
 * Translates mouse and arrow key events into changes of the graph's view state, the math channel,
 * the layout and the logger's ranges. A press is resolved to a region by the layout's hit test and
 * either acts at once or sets a drag flag; mouseMove then applies the flagged drags, and leftUp or
 * rightUp ends them. The left and right buttons have their own cursor drags, so both cursors can
 * move at the same time. The returned flags tell the caller whether to repaint and whether to
 * refill the graph's data first.
 */
#include "graph/GraphInput.h"

#include <algorithm>
#include <cstdlib>

#include "graph/MathChannelPlace.h"
#include "graph/MathScaleSteps.h"
#include "graph/TriggerMarkers.h"
#include "graph/ViewCommands.h"
#include "types/VoltsPerDivision.h"

namespace kvx {

namespace {

// Both ends are included. The callers rely on the hit constants being numbered in order, so
// renumbering regions changes what a range covers.
bool inRange(int i, int first, int last) { return i >= first && i <= last; }

bool inAnyNameArea(const CGraphLayout& layout, int x, int y) {
    for (int k = 0; k < logger::kMaxChannels; ++k)
        if (layout.nameArea(k).contains(x, y)) return true;
    return false;
}

bool inAnyObdRowInner(const CGraphLayout& layout, int x, int y) {
    const auto& table = layout.hitTable();
    for (int k = 0; k < logger::kMaxChannels; ++k)
        if (table[static_cast<std::size_t>(hit::kObdRowInner0 + 2 * k)].contains(x, y)) return true;
    return false;
}

// The second flag asks for a refill. The third is false only where wheel leaves a turn unused.
constexpr InputResult kRepaint{true, false, true};
constexpr InputResult kRefillRepaint{true, true, true};

}  // namespace

PointerShape GraphInput::shapeAt(const CGraphLayout& layout, int x, int y) {
    const int i = layout.hitTest(x, y);
    if (inRange(i, hit::kStepBack1, hit::kZeroStrip) || inRange(i, hit::kTimeBaseBox, hit::kObdRowLabel0 - 1) ||
        i == hit::kTimeMarkerStrip)
        return PointerShape::Hand;
    // The name inside a label box gets its own shape because a press there also toggles the
    // channel's visibility.
    if (inRange(i, hit::kLabelBox0, hit::kLabelBox0 + 7))
        return inAnyNameArea(layout, x, y) ? PointerShape::HandMark : PointerShape::Hand;
    if (i == hit::kSplitter) return PointerShape::VerticalResize;
    return PointerShape::Arrow;
}

const char* GraphInput::tipAt(const CGraphLayout& layout, int x, int y) {
    return layout.hitTest(x, y) == hit::kPlot ? kPlotTip : "";
}

// wheel asks this, so that the scale or time base does not change under a drag in progress.
bool GraphInput::dragging() const {
    return mDragCursorA || mDragCursorB || mDragCursorAObd || mDragCursorBObd || mDragTrack || mDragZero ||
           mDragTimeMarker || mDragLevel || mDragSplitter;
}

InputResult GraphInput::stepTrack(GraphInputContext& c, std::uint64_t divisions, CTimeTrack::Direction direction) {
    // The step is given in divisions and turned into time: 4 divisions at 1000 us are 4000 us.
    c.state.timeTrack.step(divisions * c.state.usPerDivision(), direction);
    return kRefillRepaint;
}

InputResult GraphInput::timeBaseClick(GraphInputContext& c, int x) {
    const Rect& box = c.layout.timeBaseBox();
    int index = c.state.timeBaseIndex();
    // The outer 30 pixels on either side are the buttons. In a box from 100 to 200, x below 130
    // steps down, x above 170 steps up, and anything between keeps the index.
    if (x < box.left + 30) {
        --index;
    } else if (x > box.right - 30) {
        ++index;
    }
    // The trigger time follows its marker even when the step stays.
    view::setTimeBase(c.state, c.layout, index);
    return kRefillRepaint;
}

// Serves the scale buttons and the wheel. The new scale is stored first, then the zero line is set
// again, then the logger is told, and last the dividers are read back into the state.
InputResult GraphInput::scaleClick(GraphInputContext& c, int k, bool up) {
    // The math channel's box steps its scale; the logger hears nothing of it.
    if (c.math != nullptr && c.math->enabled && k == mathLabelBox(c.channelCount)) {
        c.math->unitsPerDiv = steppedUnitsPerDiv(c.math->unitsPerDiv, up);
        return kRefillRepaint;
    }
    // A channel the mode does not have keeps its scale, and the logger hears nothing.
    if (k >= c.channelCount) return {false, false, true};
    ChannelView& channel = c.state.channels[static_cast<std::size_t>(k)];
    const double next = up ? raisedVoltsPerDiv(channel.voltsPerDiv) : loweredVoltsPerDiv(channel.voltsPerDiv);
    // When the step function returns the same value, nothing is sent, but the dividers are still
    // read below.
    if (next != channel.voltsPerDiv) {
        channel.voltsPerDiv = next;
        // The zero line stays where it is on the screen: the offset follows the new scale.
        view::moveZeroLine(c.state, c.layout, k, channel.zeroY);
        const std::uint8_t code = logger::rangeCodeOf(next);
        // The host counts channels from 1 and the range table from 0. The table takes the new code
        // only after the host reports success, so a refused change leaves the old code in place.
        if (c.host != nullptr && c.host->setChannelRange(k + 1, code) && c.ranges != nullptr)
            c.ranges->setRangeCode(k, code);
    }
    if (c.host != nullptr && c.ranges != nullptr) {
        if (ChannelDividerSource* source = c.host->dividerSource())
            (void)view::readDividers(c.state, c.layout, *source, *c.ranges);
    }
    return kRefillRepaint;
}

// Starts the left button's drags and runs its one-click actions. The drag branches also apply the
// pressed position at once, except for the splitter and a grabbed cursor line, which wait for the
// first move.
InputResult GraphInput::leftDown(GraphInputContext& c, int x, int y) {
    if (!c.timeGraph) return kRepaint;
    const Rect& plot = c.layout.plot();
    const int i = c.layout.hitTest(x, y);
    using Dir = CTimeTrack::Direction;
    switch (i) {
        case hit::kPlot:
            // Grabbing comes first: a press near a shown line takes hold of it, and a press
            // elsewhere brings cursor A to the mouse.
            if (grabCursorLine(c, x, y)) return kRepaint;
            mDragCursorA = true;
            mDragMovesX = true;
            mDragMovesY = true;
            view::setCursorAX(c.state, x - plot.left, c.rows);
            c.state.cursorAY = y - plot.top;
            return kRepaint;
        case hit::kStepBack1: return stepTrack(c, 1, Dir::Back);
        case hit::kStepBack4: return stepTrack(c, 4, Dir::Back);
        case hit::kStepFwd4: return stepTrack(c, 4, Dir::Forward);
        case hit::kStepFwd1: return stepTrack(c, 1, Dir::Forward);
        case hit::kTrack:
            mDragTrack = true;
            c.state.timeTrack.clickAt(x);
            return kRefillRepaint;
        case hit::kZeroStrip: {
            mDragZero = true;
            // A press on the math channel's arrow takes the math channel, unless
            // the selected channel's arrow lies under it too.
            if (c.math != nullptr && c.math->enabled && !mathSelected(c.state, c.math) &&
                std::abs(y - c.math->zeroY) <= kMarkerGrab) {
                const int k = selectedInput(c.state, c.channelCount);
                // An input channel's arrow within reach keeps its selection, so overlapping arrows
                // do not switch channels by surprise.
                if (std::abs(y - c.state.channels[static_cast<std::size_t>(k)].zeroY) > kMarkerGrab)
                    (void)view::selectMathChannel(c.state, *c.math);
            }
            // moveZero picks its line by the selection, so the math channel has to be selected
            // before this call.
            moveZero(c, y);
            return kRefillRepaint;
        }
        case hit::kTimeBaseBox: return timeBaseClick(c, x);
        case hit::kTimeMarkerStrip:
            mDragTimeMarker = true;
            trigger::setTimeMarkerX(c.state, c.layout, std::clamp(x, plot.left, plot.right));
            // The member flag steers mouseMove, while this one is for readers of the view state.
            // leftUp clears both.
            c.state.timeMarkerDrag = true;
            return kRepaint;
        case hit::kSplitter: mDragSplitter = true; return kRepaint;
        case hit::kLevelStrip:
            mDragLevel = true;
            trigger::setLevelFromY(c.state, c.layout, std::clamp(y, plot.top, plot.bottom));
            c.state.levelDrag = true;
            return kRefillRepaint;
        default: break;
    }
    if (inRange(i, hit::kLabelBox0, hit::kLabelBox0 + 7)) {
        const int k = i - hit::kLabelBox0;
        // The math channel's box shares the numbering of the input boxes, so it must be tested
        // before k is used as an input channel.
        if (c.math != nullptr && c.math->enabled && k == mathLabelBox(c.channelCount)) {
            (void)view::selectMathChannel(c.state, *c.math);
            return kRepaint;
        }
        ChannelView& channel = c.state.channels[static_cast<std::size_t>(k)];
        // A press on the name both toggles and selects; one elsewhere in the box just selects.
        if (c.layout.nameArea(k).contains(x, y)) channel.visible = channel.isVisible() ? 0 : 1;
        (void)view::selectChannel(c.state, k, c.channelCount);
        return kRepaint;
    }
    // Up and down buttons alternate, two to a channel: offset 4 is channel index 2 up, offset 5 is
    // channel index 2 down.
    if (inRange(i, hit::kScaleUp0, hit::kObdRowLabel0 - 1)) return scaleClick(c, (i - hit::kScaleUp0) / 2, (i - hit::kScaleUp0) % 2 == 0);
    // Odd offsets are the inner areas of the rows and even ones their labels. A row has no voltage
    // line, so the drag moves cursor A's x alone.
    if (inRange(i, hit::kObdRowLabel0, hit::kTimeMarkerStrip - 1) && (i - hit::kObdRowLabel0) % 2 == 1) {
        mDragCursorAObd = true;
        view::setCursorAX(c.state, x - plot.left, c.rows);
    }
    return kRepaint;
}

// Moves the zero line of whichever channel is selected, for both the first press and the drag. The
// clamp pins the line to the plot's edge when the mouse leaves it.
void GraphInput::moveZero(GraphInputContext& c, int y) {
    const Rect& plot = c.layout.plot();
    const int clamped = std::clamp(y, plot.top, plot.bottom);
    if (mathSelected(c.state, c.math)) {
        view::moveMathZeroLine(*c.math, c.layout, clamped);
        c.state.mathZeroDrag = true;
        return;
    }
    const int k = selectedInput(c.state, logger::kMaxChannels);
    view::moveZeroLine(c.state, c.layout, k, clamped);
    c.state.zeroDrag[static_cast<std::size_t>(k)] = true;
}

// Decides whether a press takes hold of a cursor line and records which cursor and which axes the
// drag may move. Returning false leaves the drag flags untouched, so leftDown can go on to place
// cursor A.
bool GraphInput::grabCursorLine(GraphInputContext& c, int x, int y) {
    if (!c.cursorsShown) return false;
    const int px = x - c.layout.plot().left;
    const int py = y - c.layout.plot().top;
    // Distances to A's and B's time and voltage lines; the nearest within reach
    // wins, A before B at a tie, and a press on a crossing takes both lines.
    const int ax = std::abs(px - c.state.cursorAX);
    const int ay = std::abs(py - c.state.cursorAY);
    const int bx = std::abs(px - c.state.cursorBX);
    const int by = std::abs(py - c.state.cursorBY);
    const int nearA = std::min(ax, ay);
    const int nearB = std::min(bx, by);
    // Past this point the chosen cursor has at least one line within reach, so at least one axis
    // flag below comes out true.
    if (std::min(nearA, nearB) > kLineGrab) return false;
    // With ax 2, ay 40, bx 3 and by 1, nearA is 2 and nearB is 1, so B is taken. Given a reach of
    // 3, both its lines then move.
    const bool takeA = nearA <= nearB;
    const int dx = takeA ? ax : bx;
    const int dy = takeA ? ay : by;
    mDragMovesX = dx <= kLineGrab;
    mDragMovesY = dy <= kLineGrab;
    if (takeA) {
        mDragCursorA = true;
    } else {
        mDragCursorB = true;
        // Marks B's drag as the left button's, so that leftUp ends it. A drag begun with the right
        // button must outlast a left release.
        mLeftDragsB = true;
    }
    return true;
}

// Repeats the press actions of the step, time base and scale buttons, so a double click there
// counts as a further step. It starts no drag and changes no selection.
InputResult GraphInput::leftDoubleClick(GraphInputContext& c, int x, int y) {
    if (!c.timeGraph) return kRepaint;
    const int i = c.layout.hitTest(x, y);
    using Dir = CTimeTrack::Direction;
    switch (i) {
        case hit::kStepBack1: return stepTrack(c, 1, Dir::Back);
        case hit::kStepBack4: return stepTrack(c, 4, Dir::Back);
        case hit::kStepFwd4: return stepTrack(c, 4, Dir::Forward);
        case hit::kStepFwd1: return stepTrack(c, 1, Dir::Forward);
        case hit::kTimeBaseBox: return timeBaseClick(c, x);
        default: break;
    }
    if (inRange(i, hit::kScaleUp0, hit::kObdRowLabel0 - 1)) return scaleClick(c, (i - hit::kScaleUp0) / 2, (i - hit::kScaleUp0) % 2 == 0);
    return kRepaint;
}

// Gives cursor positions relative to the plot. Outside the plot an axis changes only if the mouse
// has passed one of its edges: with a plot 500 pixels wide, x beyond the right edge gives 499,
// while leaving through the top alone keeps the old x. A null cursorY asks for the horizontal part
// alone.
void GraphInput::followInPlot(const Rect& plot, int x, int y, int& cursorX, int* cursorY) {
    if (plot.contains(x, y)) {
        cursorX = x - plot.left;
        if (cursorY != nullptr) *cursorY = y - plot.top;
        return;
    }
    if (x <= plot.left) {
        cursorX = 0;
    } else if (x > plot.right - 1) {
        cursorX = plot.width() - 1;
    }
    if (cursorY == nullptr) return;
    if (y <= plot.top) {
        *cursorY = 0;
    } else if (y > plot.bottom - 1) {
        *cursorY = plot.height() - 1;
    }
}

// Applies whichever drags are under way. The cursor and marker drags only raise the repaint flag,
// so a refill asked for by another drag in the same move is kept.
InputResult GraphInput::mouseMove(GraphInputContext& c, int x, int y) {
    InputResult result{false, false, true};
    if (c.timeGraph) mPointerShape = shapeAt(c.layout, x, y);
    if (mDragSplitter) {
        mPointerShape = PointerShape::VerticalResize;
        // The splitter goes first because it changes the layout, and the drags below must measure
        // against the new plot.
        view::applySplitterDrag(c.state, c.layout, y, c.rows);
        // The math channel is held apart from the view state, so its zero line is placed
        // separately.
        if (c.math != nullptr) view::placeMathZeroLine(*c.math, c.layout);
        if (c.host != nullptr) c.host->backgroundChanged();
        result = kRefillRepaint;
    }
    const Rect& plot = c.layout.plot();
    // Cursor lines: inside the plot (or an OBD row) they follow; outside they pin to the edge passed.
    auto followCursor = [&](bool plotDrag, bool obdDrag, bool isA) {
        if (!plotDrag && !obdDrag) return;
        // Works on copies, so an axis that was not grabbed is written back with its old value.
        int cx = isA ? c.state.cursorAX : c.state.cursorBX;
        int cy = isA ? c.state.cursorAY : c.state.cursorBY;
        if (plotDrag) {
            int fx = cx;
            int fy = cy;
            followInPlot(plot, x, y, fx, &fy);
            if (mDragMovesX) cx = fx;
            if (mDragMovesY) cy = fy;
        } else if (inAnyObdRowInner(c.layout, x, y)) {
            cx = x - plot.left;
        } else {
            // A y just above the plot forces the outside branch, so x stays as it was until the
            // mouse passes the left or right edge.
            followInPlot(plot, x, plot.top - 1, cx, nullptr);
        }
        if (isA) {
            // Cursor A goes through setCursorAX, which also gets the rows, while B's position is
            // stored directly.
            view::setCursorAX(c.state, cx, c.rows);
            c.state.cursorAY = cy;
        } else {
            c.state.cursorBX = cx;
            c.state.cursorBY = cy;
        }
        result.repaint = true;
    };
    followCursor(mDragCursorA, false, true);
    followCursor(false, mDragCursorAObd, true);
    followCursor(mDragCursorB, false, false);
    followCursor(false, mDragCursorBObd, false);
    if (mDragTrack) {
        c.state.timeTrack.clickAt(x);
        result = kRefillRepaint;
    }
    if (mDragZero) {
        moveZero(c, y);
        result = kRefillRepaint;
    }
    if (mDragTimeMarker) {
        trigger::setTimeMarkerX(c.state, c.layout, std::clamp(x, plot.left, plot.right));
        result.repaint = true;
    }
    if (mDragLevel) {
        trigger::setLevelFromY(c.state, c.layout, std::clamp(y, plot.top, plot.bottom));
        result = kRefillRepaint;
    }
    return result;
}

InputResult GraphInput::leftUp(GraphInputContext& c) {
    InputResult result = kRepaint;
    // Must be read before the flags are cleared below; the end of a zero line or track drag asks
    // for one more refill.
    if (mDragZero || mDragTrack) result.refill = true;
    mDragZero = false;
    mDragTimeMarker = false;
    mDragLevel = false;
    c.state.zeroDrag.fill(false);
    c.state.mathZeroDrag = false;
    c.state.timeMarkerDrag = false;
    c.state.levelDrag = false;
    mDragTrack = false;
    mDragCursorA = false;
    mDragCursorAObd = false;
    // A drag of B by the right button goes on until rightUp.
    if (mLeftDragsB) mDragCursorB = false;
    mLeftDragsB = false;
    // The axis flags are shared by both cursors, so they return to free movement for the next
    // drag.
    mDragMovesX = true;
    mDragMovesY = true;
    if (mDragSplitter) {
        mDragSplitter = false;
        // Holds until the next mouseMove works out the shape under the mouse.
        mPointerShape = PointerShape::Arrow;
    }
    return result;
}

InputResult GraphInput::rightDown(GraphInputContext& c, int x, int y) {
    const Rect& plot = c.layout.plot();
    const int i = c.layout.hitTest(x, y);
    if (i == hit::kPlot) {
        mDragCursorB = true;
        // The right button takes over B here, so a left release no longer ends the drag.
        mLeftDragsB = false;
        mDragMovesX = true;
        mDragMovesY = true;
        c.state.cursorBX = x - plot.left;
        c.state.cursorBY = y - plot.top;
    } else if (inRange(i, hit::kLabelBox0, hit::kLabelBox0 + 7)) {
        if (c.host != nullptr) c.host->openChannelProperties(i - hit::kLabelBox0);
    } else if (inRange(i, hit::kObdRowLabel0, hit::kTimeMarkerStrip - 1) && (i - hit::kObdRowLabel0) % 2 == 1) {
        mDragCursorBObd = true;
        c.state.cursorBX = x - plot.left;
    } else if (inRange(i, hit::kObdRowLabel0, hit::kTimeMarkerStrip - 1)) {
        // Label offsets are even, so halving gives the row: offset 6 is row 3.
        if (c.host != nullptr) c.host->openObdRowRange((i - hit::kObdRowLabel0) / 2, x, y);
    }
    return kRepaint;
}

InputResult GraphInput::rightUp(GraphInputContext&) {
    mDragCursorB = false;
    mDragCursorBObd = false;
    return kRepaint;
}

// Moves a cursor by one pixel: A by default, B with Ctrl, both with Shift, which wins when both
// keys are down.
InputResult GraphInput::arrowKey(GraphInputContext& c, Arrow arrow) {
    int a = c.state.cursorAX;
    int b = c.state.cursorBX;
    const int step = arrow == Arrow::Left ? -1 : 1;
    const int last = c.layout.plot().width() - 1;
    auto canMove = [&](int v) { return arrow == Arrow::Left ? v > 0 : v < last; };
    if (mShiftDown) {
        // Both must have room or neither moves, which keeps their distance. In a plot 500 pixels
        // wide with B at 499, Shift and Right leave A where it is too.
        if (canMove(a) && canMove(b)) {
            a += step;
            b += step;
        }
    } else if (mCtrlDown) {
        if (canMove(b)) b += step;
    } else if (canMove(a)) {
        a += step;
    }
    // Called only on a real change, so a key press at the edge or one that moves B alone does not
    // set A again.
    if (a != c.state.cursorAX) view::setCursorAX(c.state, a, c.rows);
    c.state.cursorBX = b;
    return kRepaint;
}

// Over the plot, forward lowers the time base index by one. Over a label box it lowers the volts
// per division, through the same path as the scale buttons, math channel included.
InputResult GraphInput::wheel(GraphInputContext& c, int x, int y, bool forward) {
    if (!c.timeGraph || dragging()) return {false, false, false};
    const int i = c.layout.hitTest(x, y);
    if (i == hit::kPlot) {
        view::setTimeBase(c.state, c.layout, c.state.timeBaseIndex() + (forward ? -1 : 1));
        return kRefillRepaint;
    }
    if (inRange(i, hit::kLabelBox0, hit::kLabelBox0 + 7)) return scaleClick(c, i - hit::kLabelBox0, !forward);
    return {false, false, false};
}

}  // namespace kvx
