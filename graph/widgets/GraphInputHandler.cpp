/*
 * Takes the graph pane's Qt events through an event filter and lets GraphInput decide what they
 * mean. For each event dispatch() builds a context over the store's live view and the pane's
 * layout, with a working copy of the math channel in mMath. apply() then writes a changed copy
 * back and asks the pane for a refill or repaint, keepMath() saves it, and showPointer() sets the
 * cursor. GraphInput reaches dialogs, the logger and the background through this object, which the
 * context hands it as its host. Without a store in the pane, events pass through untouched.
 */
#include "graph/widgets/GraphInputHandler.h"

#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "graph/ChannelTexts.h"
#include "graph/GraphSource.h"
#include "graph/MathChannelPlace.h"
#include "graph/MathChannelSetting.h"
#include "graph/MathChannelTexts.h"
#include "graph/ProbePresets.h"
#include "graph/widgets/CDlgChProp.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CMathChannelDlg.h"
#include "platform/Cp1250.h"

namespace kvx {

namespace {

// The hot spot is given in pixels of the 32 x 32 picture. When the icon yields no picture, the
// system's pointing hand stands in, so the caller still gets a usable cursor.
QCursor cursorFrom(const QString& path, int hotX, int hotY) {
    const QPixmap pixmap = QIcon(path).pixmap(32, 32);
    return pixmap.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(pixmap, hotX, hotY);
}

}  // namespace

GraphInputHandler::GraphInputHandler(CGraphWnd& graph) : mGraph(graph) {
    mCursors[0] = cursorFrom(QStringLiteral(":/kvx/cursors/hand.svg"), 10, 2);
    mCursors[1] = cursorFrom(QStringLiteral(":/kvx/cursors/hand_mark.svg"), 10, 2);
    mCursors[2] = cursorFrom(QStringLiteral(":/kvx/cursors/hsize.svg"), 16, 16);
    // Without tracking, Qt sends moves only while a button is held, and the pointer shape could
    // not follow the mouse over the pane.
    mGraph.setMouseTracking(true);
    mGraph.installEventFilter(this);
}

GraphInputHandler::~GraphInputHandler() = default;

// False without a logger host, the same answer as a range change the host refuses.
bool GraphInputHandler::setChannelRange(int channelNumber, int rangeCode) {
    return mLogger != nullptr && mLogger->setChannelRange(channelNumber, rangeCode);
}

ChannelDividerSource* GraphInputHandler::dividerSource() { return mLogger ? mLogger->dividerSource() : nullptr; }

void GraphInputHandler::openChannelProperties(int k) {
    // The math channel's box: its dialog, once this event is over (the event
    // gives its copy of the definition back to the model when it ends).
    if (const GraphSource* store = mGraph.store();
        store != nullptr && store->mathChannel().enabled && k == mathLabelBox(store->channelCount())) {
        // Having this object as the context drops the queued call if the handler is destroyed
        // before it runs.
        QMetaObject::invokeMethod(this, [this] { openMathChannel(); }, Qt::QueuedConnection);
        return;
    }
    // The replacement opener covers the input channels only; the math channel's box has returned
    // above.
    if (mPropertiesOpener) {
        mPropertiesOpener(k);
    } else {
        openDialog(k);
    }
}

// The click comes in pane coordinates and the opener gets screen coordinates. Without an opener
// the click does nothing.
void GraphInputHandler::openObdRowRange(int k, int x, int y) {
    if (mObdRangeOpener) mObdRangeOpener(k, mGraph.mapToGlobal(QPoint(x, y)));
}

void GraphInputHandler::openDialog(int k) {
    GraphSource* store = mGraph.store();
    if (store == nullptr) return;
    // A reference into the store's live view, so writeTo() below changes the record in use; the
    // mask keeps the index within 0 to 7.
    ChannelView& channel = store->view().channels[static_cast<std::size_t>(k & 7)];
    CDlgChProp dialog(k & 7, channel, mPrompts, &mGraph,
                      mSettings != nullptr ? readProbePresets(*mSettings) : std::vector<Probe>{});
    // The record, the remembered probe and the x10 flags change only on OK; after Cancel just the
    // repaint follows.
    if (dialog.exec() == QDialog::Accepted) {
        dialog.writeTo(channel);
        if (mSettings != nullptr) (void)rememberProbePreset(*mSettings, channel.probe);
        // The converter marks new samples with the record's x10 flag.
        store->decoderRanges().setX10From(store->view().channels);
    }
    mGraph.requestRepaint();
}

// Reached through the event loop after the click, so the store is looked up again instead of being
// carried over from the event.
void GraphInputHandler::openMathChannel() {
    if (GraphSource* store = mGraph.store(); store != nullptr) {
        CMathChannelDlg dialog(*store, mGraph, mSettings, mPrompts, &mGraph);
        dialog.exec();
    }
}

void GraphInputHandler::backgroundChanged() { mGraph.redrawBackground(); }

// The math channel's box is tested first, since its number would otherwise be read as an input
// channel's. The texts are built in a local buffer, and QString copies them before it goes away.
// Without a store the tip is empty.
QString GraphInputHandler::scaleTip(int k) const {
    GraphSource* store = mGraph.store();
    if (store == nullptr) return {};
    char buffer[48];
    const MathChannel& math = store->mathChannel();
    if (math.enabled && k == mathLabelBox(store->channelCount())) {
        std::array<char, kProbeUnitBytes + 1> unit{};
        const std::string_view tip =
            mathtext::scaleTip(buffer, sizeof buffer, math, mathChannelUnit(math, store->view().channels, unit));
        return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
    }
    const ChannelView& channel = store->view().channels[static_cast<std::size_t>(k & 7)];
    const std::string_view tip = channeltext::scaleTip(buffer, sizeof buffer, channel);
    return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
}

// The comment is kept in code page 1250 and has to become UTF-8 before Qt can take it.
QString GraphInputHandler::commentTip(int k) const {
    GraphSource* store = mGraph.store();
    if (store == nullptr) return {};
    return QString::fromStdString(cp1250ToUtf8(store->view().channels[static_cast<std::size_t>(k & 7)].commentText()));
}

// True stops the event here and the pane never handles it; false lets it go on to the pane.
bool GraphInputHandler::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &mGraph) return QObject::eventFilter(watched, event);
    return dispatch(event);
}

bool GraphInputHandler::dispatch(QEvent* event) {
    GraphSource* store = mGraph.store();
    if (store == nullptr) return false;
    GraphInputContext c{store->view(), mGraph.mLayout, store->channelCount(),
                        mGraph.displayMode() == DisplayMode::TimeGraph, mGraph.mObdRows, this,
                        mGraph.cursorsShown(), &store->decoderRanges(), &mMath};
    // The context already holds the address of mMath, so this copy is what GraphInput works on. It
    // is taken anew for each event: a stale copy would differ from the store's definition, and
    // apply() would write it over a newer one.
    mMath = store->mathChannel();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            // Only the left button has a double-click call of its own. The second press of a right
            // double click is handled as one more rightDown().
            if (mouse->button() == Qt::LeftButton) {
                apply(event->type() == QEvent::MouseButtonDblClick ? mInput.leftDoubleClick(c, p.x(), p.y())
                                                                   : mInput.leftDown(c, p.x(), p.y()));
            } else if (mouse->button() == Qt::RightButton) {
                apply(mInput.rightDown(c, p.x(), p.y()));
            }
            keepMath();
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The math channel is not saved here: mMathToKeep remembers the change until the
            // release, so a drag is written to the settings once, not at each move.
            apply(mInput.mouseMove(c, p.x(), p.y()));
            showPointer();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) apply(mInput.leftUp(c));
            if (mouse->button() == Qt::RightButton) apply(mInput.rightUp(c));
            keepMath();
            showPointer();
            return true;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const int delta = wheel->angleDelta().y();
            // A purely horizontal scroll has no vertical delta and is left to the pane.
            if (delta == 0) return false;
            const QPoint p = wheel->position().toPoint();
            // Only the direction is passed on, so a delta of 120 and one of 15 both count as one
            // turn upwards.
            const InputResult result = mInput.wheel(c, p.x(), p.y(), delta > 0);
            apply(result);
            keepMath();
            return result.handled;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool down = event->type() == QEvent::KeyPress;
            switch (key->key()) {
                // The modifier keys are noted but not consumed, so the pane still receives them.
                case Qt::Key_Shift: mInput.setShift(down); return false;
                case Qt::Key_Control: mInput.setCtrl(down); return false;
                case Qt::Key_Left:
                case Qt::Key_Right:
                    // Modifiers may have gone down while another window had the focus.
                    mInput.setShift((key->modifiers() & Qt::ShiftModifier) != 0);
                    mInput.setCtrl((key->modifiers() & Qt::ControlModifier) != 0);
                    // Only the press moves anything, repeats of a held key included; the release
                    // is consumed without effect.
                    if (down)
                        apply(mInput.arrowKey(c, key->key() == Qt::Key_Left ? GraphInput::Arrow::Left
                                                                            : GraphInput::Arrow::Right));
                    keepMath();
                    return true;
                case Qt::Key_Space:
                    // Auto-repeat is left out, otherwise holding Space would start and stop the
                    // acquisition over and over. The repeats are still consumed while a logger
                    // host is set.
                    if (down && !key->isAutoRepeat() && mLogger != nullptr) mLogger->toggleAcquisition();
                    return mLogger != nullptr;
                default: return false;
            }
        }
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const int i = mGraph.mLayout.hitTest(help->pos().x(), help->pos().y());
            for (int k = 0; k < logger::kMaxChannels; ++k) {
                const CGraphLayout& l = mGraph.mLayout;
                // The up and down buttons of a channel alternate in the hit numbers, hence the
                // step of two: channel 3 is at kScaleUp0 + 6 and kScaleDown0 + 6. Both buttons
                // give the same tip as the scale box.
                if (l.scaleBox(k).contains(help->pos().x(), help->pos().y()) || i == hit::kScaleUp0 + 2 * k ||
                    i == hit::kScaleDown0 + 2 * k) {
                    QToolTip::showText(help->globalPos(), scaleTip(k), &mGraph);
                    return true;
                }
            }
            // A channel's label box tells the comment given in its properties.
            for (int k = 0; k < store->channelCount(); ++k) {
                if (!mGraph.mLayout.labelBox(k).contains(help->pos().x(), help->pos().y())) continue;
                const QString comment = commentTip(k);
                // Without a comment the search ends, and the general tip for this point gets its
                // chance below.
                if (comment.isEmpty()) break;
                QToolTip::showText(help->globalPos(), comment, &mGraph);
                return true;
            }
            // An empty string, not null, means that there is no tip at this point.
            if (const char* tip = GraphInput::tipAt(mGraph.mLayout, help->pos().x(), help->pos().y()); *tip != '\0') {
                QToolTip::showText(help->globalPos(), QString::fromUtf8(tip), &mGraph);
                return true;
            }
            // Removes a tip still showing from another place in the pane.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        default: return false;
    }
}

// Every input result passes through here. The store's math channel is touched only when the
// working copy differs from it.
void GraphInputHandler::apply(const InputResult& result) {
    // A moved math zero line goes back to the model before the refill that draws it.
    if (GraphSource* store = mGraph.store(); store != nullptr && !(mMath == store->mathChannel())) {
        // Only a changed definition is kept; a zero line placed on a moved plot is not one.
        mMathToKeep = mMathToKeep || !sameDefinition(mMath, store->mathChannel());
        // Written back on any difference, even one that is not worth saving, because the drawing
        // reads the store's copy.
        store->setMathChannel(mMath);
    }
    if (result.refill) mGraph.requestRefill();
    if (result.repaint) mGraph.requestRepaint();
}

// Saves the store's definition, not mMath. Without settings the flag stays set, so a change made
// before setSettings() is saved at the next event that ends here.
void GraphInputHandler::keepMath() {
    GraphSource* store = mGraph.store();
    if (!mMathToKeep || store == nullptr || mSettings == nullptr) return;
    (void)rememberMathChannel(*mSettings, store->mathChannel());
    mMathToKeep = false;
}

void GraphInputHandler::showPointer() {
    const PointerShape shape = mInput.pointerShape();
    // The cursor is set only when the shape changes, not at every move. mShownShape starts as
    // Arrow, which matches a pane without a cursor of its own.
    if (shape == mShownShape) return;
    mShownShape = shape;
    switch (shape) {
        case PointerShape::Arrow: mGraph.unsetCursor(); break;
        case PointerShape::VerticalResize: mGraph.setCursor(Qt::SizeVerCursor); break;
        case PointerShape::Hand: mGraph.setCursor(mCursors[0]); break;
        case PointerShape::HandMark: mGraph.setCursor(mCursors[1]); break;
    }
}

}  // namespace kvx
