#pragma once

#include <array>
#include <cstdint>

#include "acquisition/DecoderRanges.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/ObdRowTarget.h"
#include "types/MathChannel.h"

namespace kvx {

class ChannelDividerSource;

// What the graph's input reaches beyond the view state: the logger (range
// command and divider read), the channel properties dialog and the background.
class GraphInputHost {
public:
    virtual ~GraphInputHost() = default;
    // The range command, channel 1..8, code 1..4; true when the logger accepted it.
    virtual bool setChannelRange(int channelNumber, int rangeCode) = 0;
    // Where the dividers are read after a scale change; null when there is no logger.
    virtual ChannelDividerSource* dividerSource() = 0;
    // Channel properties of channel k (0..7), modal.
    virtual void openChannelProperties(int k) = 0;
    // The range menu ("Tartomány") of OBD row k (0..7), at client x, y.
    virtual void openObdRowRange(int k, int x, int y) = 0;
    // The geometry changed (splitter): the background layer must be redrawn.
    virtual void backgroundChanged() = 0;
};

// Pointer shapes: the arrow, the vertical resize pointer, a pointing hand, a
// pointing hand with a small circular mark beside it.
enum class PointerShape { Arrow = 0, VerticalResize = 1, Hand = 2, HandMark = 3 };

// Everything one input event works on.
struct GraphInputContext {
    GraphViewState& state;
    CGraphLayout& layout;
    int channelCount = 1;
    bool timeGraph = true;  // the time graph is shown (not the start picture)
    ObdRowTarget* rows = nullptr;
    GraphInputHost* host = nullptr;
    bool cursorsShown = false;  // the cursor lines are drawn, so a press near one grabs it
    // The ranges the converter decodes with: a range the logger took becomes the decoder's.
    DecoderRanges* ranges = nullptr;
    // The math channel (the caller's copy, written back when it changed): its
    // label box and zero marker select it, the zero strip then drags its zero
    // line. Null: there is none.
    MathChannel* math = nullptr;
};

// What the event asks of the window afterwards.
struct InputResult {
    bool repaint = false;
    bool refill = false;
    bool handled = true;  // false: a key the graph leaves to the default handling
};

// The graph's mouse and keyboard behaviour, without a window: every click is
// dispatched on the layout's hit-test index, every drag follows the mouse in a
// fixed order, and the arrow keys move the cursors' time lines.
class GraphInput {
public:
    enum class Arrow { Left, Right };

    InputResult leftDown(GraphInputContext& c, int x, int y);
    InputResult leftDoubleClick(GraphInputContext& c, int x, int y);
    InputResult mouseMove(GraphInputContext& c, int x, int y);
    InputResult leftUp(GraphInputContext& c);
    InputResult rightDown(GraphInputContext& c, int x, int y);
    InputResult rightUp(GraphInputContext& c);
    // Shift and Ctrl going down or up.
    void setShift(bool down) { mShiftDown = down; }
    void setCtrl(bool down) { mCtrlDown = down; }
    InputResult arrowKey(GraphInputContext& c, Arrow arrow);
    // The wheel, `forward` turned away from the user: over the plot one time-base
    // step, over a channel's label box one volts-per-division step (over the
    // math channel's one step of its scale), both
    // forward to the finer step (a closer look). Elsewhere nothing (not handled).
    InputResult wheel(GraphInputContext& c, int x, int y, bool forward);

    PointerShape pointerShape() const { return mPointerShape; }
    // Pointer for a point without any drag (the shape a mouse move chooses).
    static PointerShape shapeAt(const CGraphLayout& layout, int x, int y);
    // The tool tip of a point: the plot tells which button moves which cursor;
    // empty elsewhere.
    static const char* tipAt(const CGraphLayout& layout, int x, int y);
    static constexpr const char* kPlotTip = "Bal gomb: A kurzor, jobb gomb: B kurzor";
    // How far from a shown cursor line a left press still grabs that line.
    static constexpr int kLineGrab = 3;
    // How far from a zero marker's level a press in the zero strip is on its arrow.
    static constexpr int kMarkerGrab = 5;

    bool dragging() const;
    bool dragCursorA() const { return mDragCursorA; }
    bool dragCursorB() const { return mDragCursorB; }
    bool dragZero() const { return mDragZero; }
    bool dragTrack() const { return mDragTrack; }
    bool dragSplitter() const { return mDragSplitter; }
    bool dragTimeMarker() const { return mDragTimeMarker; }
    bool dragLevel() const { return mDragLevel; }

private:
    // The single-click actions shared by the double click.
    InputResult stepTrack(GraphInputContext& c, std::uint64_t divisions, CTimeTrack::Direction direction);
    InputResult timeBaseClick(GraphInputContext& c, int x);
    InputResult scaleClick(GraphInputContext& c, int k, bool up);
    // The readout channel's zero line to client y (clamped to the plot), its drag shown.
    static void moveZero(GraphInputContext& c, int y);
    // A left press near a shown cursor line: grabs that line (true) or nothing.
    bool grabCursorLine(GraphInputContext& c, int x, int y);
    // Cursor x (and y unless null) from a point, clamped to the plot's columns and rows.
    static void followInPlot(const Rect& plot, int x, int y, int& cursorX, int* cursorY);

    bool mDragCursorA = false;
    bool mDragCursorB = false;
    bool mDragCursorAObd = false;
    bool mDragCursorBObd = false;
    // Which coordinates a plot drag of a cursor moves: both for a press away
    // from the lines, one for a grabbed line.
    bool mDragMovesX = true;
    bool mDragMovesY = true;
    bool mLeftDragsB = false;  // cursor B's drag was started by the left button
    bool mDragTrack = false;
    bool mDragZero = false;
    bool mDragTimeMarker = false;
    bool mDragLevel = false;
    bool mDragSplitter = false;
    bool mShiftDown = false;
    bool mCtrlDown = false;
    PointerShape mPointerShape = PointerShape::Arrow;
};

}  // namespace kvx
