// The graph pane's input as Qt delivers it: synthesized mouse, wheel, key and
// tool-tip events on a shown pane, and the two dialogs of the graph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <vector>

#include "graph/GraphSource.h"
#include "graph/TriggerMarkers.h"
#include "graph/widgets/CDlgChProp.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CTriggerPropDlg.h"
#include "graph/widgets/GraphInputHandler.h"
#include "platform/Cp1250.h"
#include "support/ScriptedPrompts.h"

namespace kvx {
namespace {

// A source without a fill thread: fills are only counted.
class StillSource final : public GraphSource {
public:
    // Handed out by reference, so what a test sets here is the same state the pane works on, and
    // what the pane changes can be read back without a copy.
    GraphViewState& view() override { return mView; }
    DecoderRanges& decoderRanges() override { return mRanges; }
    int channelCount() const override { return channels; }
    std::uint64_t totalAcquiredTime() const override { return 0; }
    const FillPointArrays& points() const override { return mPoints; }
    // Reports success without touching mPoints, which stay value-initialised. A test can therefore
    // let the pane ask for a refill as often as it likes without waiting for data or for another
    // thread.
    bool requestFill(std::uint64_t, std::uint16_t) override {
        ++fills;
        return true;
    }
    // Ignored, so the source keeps no pointer to a layout that belongs to the pane.
    void setLayout(const CGraphLayout*) override {}
    const MathChannel& mathChannel() const override { return mMath; }
    // Keeps what the pane writes back, so mathChannel() shows the result of a drag or a scale step
    // right after the event.
    void setMathChannel(const MathChannel& math) override { mMath = math; }

    // Four channels put the math channel at index 4, directly behind the last input channel; the
    // math test below counts its boxes from this.
    int channels = 4;
    int fills = 0;

private:
    MathChannel mMath;
    GraphViewState mView;
    DecoderRanges mRanges;
    FillPointArrays mPoints{};
};

// Stands in for the logger: it accepts each range request and records it, so a test can tell which
// calls a click or a key led to and that others were not made.
class RecordingLogger final : public GraphInputHandler::LoggerHost {
public:
    bool setChannelRange(int channelNumber, int rangeCode) override {
        // Channel number and range code packed into one int: channel 1 with code 3 is kept as 13.
        // The pairs stay distinct as long as the code has a single digit.
        ranges.push_back(channelNumber * 10 + rangeCode);
        return true;
    }
    ChannelDividerSource* dividerSource() override { return nullptr; }
    void toggleAcquisition() override { ++toggles; }
    std::vector<int> ranges;
    int toggles = 0;
};

// A shown pane with a source, a logger and a properties opener that all just record. Events go in
// through the helpers below, and the tests then compare the view state, the source's math channel
// and the recorded calls.
class GraphInputHandlerTest : public ::testing::Test {
protected:
    // The pane gets its size before a test asks the layout for coordinates. The opener stores the
    // channel index instead of running a dialog, so a right click on a label box returns at once.
    void SetUp() override {
        graph.resize(1024, 768);
        graph.show();
        graph.attachStore(&source);
        graph.setDisplayMode(DisplayMode::TimeGraph);
        graph.input().setLoggerHost(&logger);
        graph.input().setPropertiesOpener([this](int k) { opened.push_back(k); });
    }
    // Detaches the source while both objects still exist, so the pane holds no source when the
    // members are destroyed.
    void TearDown() override { graph.attachStore(nullptr); }

    // Middle of a region in pane coordinates, read from the current hit table at each call. The
    // index is a hit:: constant, plus an offset for the regions that exist per channel. Halves are
    // cut off: left 10 and right 21 give 15.
    QPoint centre(int index) const {
        const Rect& r = graph.layout().hitTable()[static_cast<std::size_t>(index)];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // `button` is the button that changed and `buttons` the ones held after the event: a press
    // names its button in both, a release leaves it out of the second, and a move has no changed
    // button. sendEvent delivers synchronously, so the result can be checked in the next statement
    // and the event may live on the stack.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), graph.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&graph, &event);
    }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, p, button, button);
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    // The move jumps straight to the end point in a single event. A handler that relied on passing
    // through the positions between would fail here.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, from, button, button);
        mouse(QEvent::MouseMove, to, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    // The modifiers travel in the event itself; sending a modifier key alone does not add its flag
    // to the events that follow. A test of a combination has to supply both.
    void key(QEvent::Type type, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, k, modifiers);
        QApplication::sendEvent(&graph, &event);
    }
    GraphViewState& view() { return source.view(); }

    // Declared before the pane, as are the logger and the list the opener writes to: members are
    // destroyed in reverse order, so the pane goes first and what it was given outlives it.
    StillSource source;
    RecordingLogger logger;
    std::vector<int> opened;
    CGraphWnd graph;
};

// The cursors are kept relative to the plot, so a click at plot.left + 123 must give 123 and not
// the pane's x. The left button places cursor A, the right one cursor B.
TEST_F(GraphInputHandlerTest, MouseButtonsReachTheRegionsOfThePane) {
    const Rect& plot = graph.layout().plot();
    click({plot.left + 123, plot.top + 45});
    EXPECT_EQ(view().cursorAX, 123);
    EXPECT_EQ(view().cursorAY, 45);
    click({plot.left + 321, plot.top + 54}, Qt::RightButton);
    EXPECT_EQ(view().cursorBX, 321);
    EXPECT_EQ(view().cursorBY, 54);

    // The third label box hands the opener the zero-based index 2.
    click(centre(hit::kLabelBox0 + 2), Qt::RightButton);
    EXPECT_EQ(opened, std::vector<int>{2});

    // One step up from 0.5 V/div goes to 2.0. The step has to reach three places: the view, the
    // logger as a range request, and the pane's wish for new points.
    view().channels[0].voltsPerDiv = 0.5;
    click(centre(hit::kScaleUp0));
    EXPECT_EQ(view().channels[0].voltsPerDiv, 2.0);
    EXPECT_EQ(logger.ranges, std::vector<int>{13});
    EXPECT_TRUE(graph.refillRequested());
}

TEST_F(GraphInputHandlerTest, DraggingCursorAOutOfThePlotPinsItToTheFirstColumn) {
    const Rect& plot = graph.layout().plot();
    // The end lies 30 pixels left of the plot, so without the clamp the column would be -30. The
    // row differs as well, 90 against 80, to show that the drag took hold of the vertical line
    // alone.
    drag({plot.left + 200, plot.top + 80}, {plot.left - 30, plot.top + 90});
    EXPECT_EQ(view().cursorAX, 0);
    EXPECT_EQ(view().cursorAY, 80);  // the voltage line stays: the mouse kept within the plot's height
}

// The strip moves the zero line of the selected channel, so the selection has to be set before the
// press. Unlike the cursors, zeroY is a pane coordinate: the mouse's y is stored as it is, with
// plot.top included.
TEST_F(GraphInputHandlerTest, ZeroDragFollowsTheMouseAndEndsWithTheButton) {
    view().selectedChannel = 1;
    const QPoint strip = centre(hit::kZeroStrip);
    const int y = graph.layout().plot().top + 40;
    mouse(QEvent::MouseButtonPress, strip, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {strip.x(), y}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view().channels[1].zeroY, y);
    EXPECT_TRUE(view().zeroDrag[1]);
    mouse(QEvent::MouseButtonRelease, {strip.x(), y}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view().zeroDrag[1]);
}

// The pane's input works on the source's math channel: its label box selects
// it, the zero strip drags its zero line and its scale boxes step its scale,
// each written back to the source, and a refill asked for.
TEST_F(GraphInputHandlerTest, MathChannelIsSelectedDraggedAndScaledThroughThePane) {
    const Rect& plot = graph.layout().plot();
    MathChannel math;
    math.enabled = true;
    math.unitsPerDiv = 2.0;
    math.zeroY = plot.top + 100;
    source.setMathChannel(math);
    click(centre(hit::kLabelBox0 + 4));  // 4-channel mode: the fifth box is the math channel's
    EXPECT_EQ(view().selectedChannel, kMathChannelIndex);

    const QPoint strip = centre(hit::kZeroStrip);
    // Pressed exactly on the math channel's zero line and moved 60 pixels down, so the new zeroY
    // equals the mouse's y.
    mouse(QEvent::MouseButtonPress, {strip.x(), plot.top + 100}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {strip.x(), plot.top + 160}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(source.mathChannel().zeroY, plot.top + 160);
    // The zero line's height above the middle of the plot, in divisions of which the plot has 8.
    // With a height of 400, the middle at 200 and the line at 160 this is 40 * 8.0 / 400 = 0.8; a
    // line below the middle gives a negative value.
    EXPECT_DOUBLE_EQ(source.mathChannel().zeroDivisions, ((plot.top + plot.bottom) / 2 - (plot.top + 160)) * 8.0 / plot.height())
        << "what is kept moves with it";
    EXPECT_TRUE(view().mathZeroDrag);
    mouse(QEvent::MouseButtonRelease, {strip.x(), plot.top + 160}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view().mathZeroDrag);
    EXPECT_TRUE(graph.refillRequested());

    EXPECT_EQ(graph.input().scaleTip(4), QStringLiteral("2 V/div"));  // channel 1 + channel 2: volts
    // The scale-up regions of neighbouring channels lie two entries apart in the hit table, so
    // channel 4 is eight entries after the first. The step goes from 2 to 5 units per division
    // and, unlike that of an input channel, sends no range request to the logger.
    click(centre(hit::kScaleUp0 + 2 * 4));
    EXPECT_EQ(source.mathChannel().unitsPerDiv, 5.0);
    EXPECT_EQ(graph.input().scaleTip(4), QStringLiteral("5 V/div"));
    EXPECT_TRUE(logger.ranges.empty());
}

// Qt delivers the second press of a double click as MouseButtonDblClick in place of a
// MouseButtonPress. If the pane took no notice of that type, every other click of a quick series
// would be lost and the index would rise by 1 instead of 2.
TEST_F(GraphInputHandlerTest, DoubleClickOnTheTimeBaseBoxStepsTwice) {
    const Rect& box = graph.layout().timeBaseBox();
    // Four pixels inside the right edge, the part of the box where a click raises the time base
    // index.
    const QPoint p(box.right - 4, (box.top + box.bottom) / 2);
    const int before = view().timeBaseIndex();
    mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view().timeBaseIndex(), before + 2);
}

// Key + modifier against the cursor that moves.
TEST_F(GraphInputHandlerTest, ArrowKeysWithModifiers) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int pressFirst;  // modifier key pressed before, 0 for none
        int dA, dB;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 0, -1, 0},
        {Qt::Key_Right, Qt::NoModifier, 0, 1, 0},
        {Qt::Key_Left, Qt::ControlModifier, Qt::Key_Control, 0, -1},
        {Qt::Key_Right, Qt::ControlModifier, Qt::Key_Control, 0, 1},
        {Qt::Key_Left, Qt::ShiftModifier, Qt::Key_Shift, -1, -1},
        {Qt::Key_Right, Qt::ShiftModifier, Qt::Key_Shift, 1, 1},
    };
    // Both cursors are put back for each case, so the expected offsets do not add up. Ctrl+Right,
    // for example, must leave A at 100 and bring B to 201, while Shift+Right moves both, to 101
    // and 201.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        view().cursorAX = 100;
        view().cursorBX = 200;
        // A modifier is pressed with its own flag set and released with it cleared, as Qt reports
        // the state after the event. The release also keeps a held modifier from leaking into the
        // next case.
        if (c.pressFirst != 0) key(QEvent::KeyPress, c.pressFirst, c.modifiers);
        key(QEvent::KeyPress, c.key, c.modifiers);
        key(QEvent::KeyRelease, c.key, c.modifiers);
        if (c.pressFirst != 0) key(QEvent::KeyRelease, c.pressFirst);
        EXPECT_EQ(view().cursorAX, 100 + c.dA);
        EXPECT_EQ(view().cursorBX, 200 + c.dB);
    }
}

TEST_F(GraphInputHandlerTest, SpaceStartsOrStopsOncePerPress) {
    key(QEvent::KeyPress, Qt::Key_Space);
    // The last argument marks the event as an auto-repeat, which is what a held key sends. It
    // comes between the press and the release and must not toggle a second time, or holding the
    // space bar would start and stop in turns.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&graph, &repeat);
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(logger.toggles, 1);
}

TEST_F(GraphInputHandlerTest, WheelOverThePlotChangesTheTimeBase) {
    const QPoint p = centre(hit::kPlot);
    const int before = view().timeBaseIndex();
    // An angle delta of 120 is one notch of a usual wheel; the negative sign means a turn towards
    // the user, which raises the index by one.
    QWheelEvent event(QPointF(p), graph.mapToGlobal(QPointF(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&graph, &event);
    EXPECT_EQ(view().timeBaseIndex(), before + 1);
}

// Moves without a held button, as in plain hovering. BitmapCursor is the shape Qt reports for a
// cursor made from an image. The plot comes last to show that a region's pointer is given up again
// on leaving it.
TEST_F(GraphInputHandlerTest, PointerShapesOfTheRegions) {
    mouse(QEvent::MouseMove, centre(hit::kStepFwd1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(graph.cursor().shape(), Qt::BitmapCursor);
    mouse(QEvent::MouseMove, centre(hit::kSplitter), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(graph.cursor().shape(), Qt::SizeVerCursor);
    mouse(QEvent::MouseMove, centre(hit::kPlot), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
}

// With the x10 flag set the tip shows ten times the stored scale: 2.0 becomes 20, written without
// a decimal, while 2.0 and 0.2 keep theirs. The stored voltsPerDiv itself stays the value at the
// input.
TEST_F(GraphInputHandlerTest, ScaleTipTellsTheUnitWithTheProbeFactor) {
    view().channels[3].voltsPerDiv = 2.0;
    view().channels[3].x10 = 0;
    EXPECT_EQ(graph.input().scaleTip(3), QStringLiteral("2.0 V/div"));
    view().channels[3].x10 = 1;
    EXPECT_EQ(graph.input().scaleTip(3), QStringLiteral("20 V/div"));
    view().channels[3].voltsPerDiv = 0.2;
    view().channels[3].x10 = 0;
    EXPECT_EQ(graph.input().scaleTip(3), QStringLiteral("0.2 V/div"));
}

TEST_F(GraphInputHandlerTest, ToolTipOverAScaleBoxTellsItsScale) {
    view().channels[0].voltsPerDiv = 2.0;
    const Rect& box = graph.layout().scaleBox(0);
    const QPoint p((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    QHelpEvent help(QEvent::ToolTip, p, graph.mapToGlobal(p));
    QApplication::sendEvent(&graph, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("2.0 V/div"));
    // The tool tip belongs to the application and not to the pane, so it is taken down before
    // another test can read it.
    QToolTip::hideText();
}

TEST_F(GraphInputHandlerTest, ToolTipOverALabelBoxTellsTheChannelsComment) {
    // The channel keeps its comment in CP1250; the tip has to turn it back to Unicode, which the
    // accented letters prove.
    view().channels[1].setComment(utf8ToCp1250("Szívócső nyomás"));
    view().channels[0].setComment("");
    // Hides the previous tip first, since QToolTip::text() would otherwise still return the text
    // of the box asked before. An event starts out accepted, so the empty result comes from an
    // explicit ignore during delivery.
    auto tipAt = [&](int k) {
        QToolTip::hideText();
        const Rect& box = graph.layout().labelBox(k);
        const QPoint p(box.left + 3, box.top + 3);
        QHelpEvent help(QEvent::ToolTip, p, graph.mapToGlobal(p));
        QApplication::sendEvent(&graph, &help);
        return help.isAccepted() ? QToolTip::text() : QString();  // ignored: no tip
    };
    EXPECT_EQ(tipAt(1), QStringLiteral("Szívócső nyomás"));
    EXPECT_EQ(tipAt(0), QString());  // no comment, no tip
    QToolTip::hideText();
}

// A channel record with known values, and prompts that collect the messages and give prepared
// answers, so a refused OK or a colour choice runs without a window waiting for a user.
class ChannelPropertiesTest : public ::testing::Test {
protected:
    ChannelPropertiesTest() {
        record.setShortName("Motor");
        record.setComment(utf8ToCp1250("Szívócső"));  // the record holds CP1250
        record.colour = 0x0000FF;
        record.x10 = 0;
    }
    ChannelView record;
    ScriptedPrompts prompts;
};

TEST_F(ChannelPropertiesTest, OpensWithTheChannelsValues) {
    // The dialog takes the zero-based index and shows the number counted from one: 2 appears as
    // CH3.
    CDlgChProp dialog(2, record, &prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tulajdonságok"));
    EXPECT_EQ(dialog.channelField()->text(), QStringLiteral("CH3"));
    EXPECT_TRUE(dialog.channelField()->isReadOnly());
    EXPECT_EQ(dialog.shortNameField()->text(), QStringLiteral("Motor"));
    EXPECT_EQ(dialog.probeBox()->currentText(), QStringLiteral("Nincs"));
    EXPECT_EQ(dialog.colour(), 0x0000FFu);
}

TEST_F(ChannelPropertiesTest, TextsBeyondTheirLimitsStopTheOkWithTheFieldFocused) {
    struct Case {
        QString shortName;
        QString comment;
        bool accepted;
        const char* message;
    };
    // The first case sits exactly on both limits, 10 and 40 characters, and must pass; the other
    // two exceed one limit by a single character each, so the message and the focused field can be
    // told apart.
    const Case cases[] = {
        {QStringLiteral("0123456789"), QString(40, QChar('c')), true, nullptr},
        {QStringLiteral("0123456789A"), QStringLiteral("x"), false, "Legfeljebb 10 karakter írható be."},
        {QStringLiteral("ok"), QString(41, QChar('c')), false, "Legfeljebb 40 karakter írható be."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortName.toStdString());
        // The prompts are shared by all cases of the fixture, so the old messages must go before
        // the exact count below is taken.
        prompts.clear();
        CDlgChProp dialog(0, record, &prompts);
        dialog.show();
        // Text set by the program is not cut at the typing limit, which is how a text that is too
        // long gets as far as accept().
        dialog.shortNameField()->setText(c.shortName);
        dialog.commentField()->setText(c.comment);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.message != nullptr) {
            ASSERT_EQ(prompts.messageTexts().size(), 1u);
            EXPECT_EQ(prompts.messageTexts()[0], c.message);
            QLineEdit* field = c.shortName.size() > 10 ? dialog.shortNameField() : dialog.commentField();
            // The application has no focus widget while none of its windows is active, as can
            // happen on a test machine. The dialog's own focus widget still names the field that
            // would receive the keys.
            EXPECT_EQ(QApplication::focusWidget() == field || dialog.focusWidget() == field, true);
        } else {
            EXPECT_TRUE(prompts.messageTexts().empty());
            ChannelView out = record;
            dialog.writeTo(out);
            EXPECT_EQ(out.shortNameText(), "0123456789");
            // Ten characters fill the name up to its terminator, which has to stand at index 10.
            EXPECT_EQ(out.shortName[10], '\0');
        }
    }
}

TEST_F(ChannelPropertiesTest, SpeaksHungarianAndOpensOnTheName) {
    CDlgChProp dialog(0, record, &prompts);
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.shortNameField());
    // The whole name is selected on opening, so the first typed letter replaces it.
    EXPECT_EQ(dialog.shortNameField()->selectedText(), QStringLiteral("Motor"));
    const QPushButton* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Mégse"));
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
        dialog.grab().save(dir + QStringLiteral("/channel-properties.png"));
    // Every caption ends clear of the field beside it.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Measured from the font rather than from the label's geometry, because a label can be
        // wider than its text and what matters is where the letters end.
        const QRect text(label->pos(), QSize(label->fontMetrics().horizontalAdvance(label->text()), label->height()));
        for (const QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
            // A field above or below the caption cannot collide with it, and one that starts left
            // of it is not the field it runs towards; both are passed over.
            if (field->y() > text.bottom() || field->geometry().bottom() < text.top()) continue;
            if (field->x() < text.left()) continue;
            // QRect::right() is the last pixel inside: a text at x 10 with a width of 50 ends at
            // 59, so a field at 63 just keeps the required 4.
            EXPECT_GE(field->x() - text.right(), 4) << label->text().toStdString();
        }
    }
}

TEST_F(ChannelPropertiesTest, TypingStopsAtTheLengthAPasteIsRefusedAtOk) {
    CDlgChProp dialog(0, record, &prompts);
    dialog.show();
    QLineEdit* name = dialog.shortNameField();
    name->clear();
    // One key press per character, carrying its text and no key code. This takes the path of real
    // typing, where the length limit applies, which setText() would go around.
    auto type = [&](QLineEdit* field, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    };
    type(name, QStringLiteral("0123456789AB"));
    EXPECT_EQ(name->text(), QStringLiteral("0123456789"));
    name->setSelection(0, 2);  // typing over a selection stays possible at the limit
    type(name, QStringLiteral("X"));
    // The selected "01" gives way to the X, which leaves nine characters. A limit that looked at
    // the old length alone would have refused the key.
    EXPECT_EQ(name->text(), QStringLiteral("X23456789"));
    type(dialog.commentField(), QString(45, QChar('c')));
    EXPECT_EQ(dialog.commentField()->text().size(), CDlgChProp::kMaxComment);

    // A paste goes in whole, all twelve characters, so that nothing is cut off silently; the
    // length is then checked in accept(), which keeps the dialog open and names the limit.
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789AB"));
    name->selectAll();
    name->paste();
    EXPECT_EQ(name->text(), QStringLiteral("0123456789AB"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.messageTexts().size(), 1u);
    EXPECT_EQ(prompts.messageTexts()[0], "Legfeljebb 10 karakter írható be.");
}

TEST_F(ChannelPropertiesTest, ColourChooserAndProbeFlag) {
    CDlgChProp dialog(0, record, &prompts);
    // The answer has to be queued before changeColour() asks for it. No colour stands for Cancel
    // and must leave the old one in place.
    prompts.answerNextColour(std::nullopt);  // Cancel in the chooser
    dialog.changeColour();
    EXPECT_EQ(dialog.colour(), 0x0000FFu);
    prompts.answerNextColour(0x00FF00u);
    dialog.changeColour();
    EXPECT_EQ(dialog.colour(), 0x00FF00u);
    // The grab paints the dialog anew, so this checks the colour the user sees and not just the
    // stored value. The middle of the sample is taken to stay clear of its border.
    const QImage shot = dialog.grab().toImage();
    const QRect sample = dialog.sampleRect();
    EXPECT_EQ(shot.pixelColor(sample.center()), QColor(0, 255, 0));
    dialog.probeBox()->setCurrentIndex(static_cast<int>(ProbeKind::X10));
    ChannelView out = record;
    dialog.writeTo(out);
    EXPECT_EQ(out.colour, 0x00FF00u);
    EXPECT_EQ(out.x10, 1);
    // The comment was not touched, yet it has gone from CP1250 into the field and back; the
    // accented letters must survive the round trip.
    EXPECT_EQ(out.commentText(), record.commentText());
}

TEST_F(ChannelPropertiesTest, ProbeChoiceWithTheUsersOwnProbes) {
    const Probe kept = customProbe(2.5, -1.25, "psi");
    // The user's own probes are appended after the built-in kinds, so this one has the index
    // kProbeKindCount, while below that an index equals the value of its ProbeKind.
    CDlgChProp dialog(0, record, &prompts, nullptr, {kept});
    QComboBox* box = dialog.probeBox();
    ASSERT_EQ(box->count(), kProbeKindCount + 1);
    EXPECT_EQ(box->itemText(4), QStringLiteral("Nyomásjeladó 0,5–4,5 V = 0–10 bar"));
    EXPECT_EQ(box->itemText(6), QStringLiteral("Egyedi: 2,5 psi/V, -1,25 psi"));
    EXPECT_FALSE(dialog.gainField()->isEnabled());

    const struct {
        int index;
        const char *gain, *offset, *unit;  // typed when not null
        Probe expected;
    } cases[] = {
        {static_cast<int>(ProbeKind::Clamp10mVPerA), nullptr, nullptr, nullptr, probePreset(ProbeKind::Clamp10mVPerA)},
        {static_cast<int>(ProbeKind::Pressure10Bar), nullptr, nullptr, nullptr, probePreset(ProbeKind::Pressure10Bar)},
        {static_cast<int>(ProbeKind::Custom), "0,5", "-1", "kPa", customProbe(0.5, -1.0, "kPa")},
        {kProbeKindCount, nullptr, nullptr, nullptr, kept},
        {static_cast<int>(ProbeKind::X10), nullptr, nullptr, nullptr, probePreset(ProbeKind::X10)},
    };
    // All cases use the same dialog one after the other. The entries after the custom one thus
    // also show that the typed gain, offset and unit do not carry over into a probe chosen later.
    for (const auto& c : cases) {
        SCOPED_TRACE(box->itemText(c.index).toStdString());
        box->setCurrentIndex(c.index);
        if (c.gain != nullptr) {
            dialog.gainField()->setText(QString::fromUtf8(c.gain));
            dialog.offsetField()->setText(QString::fromUtf8(c.offset));
            dialog.unitField()->setText(QString::fromUtf8(c.unit));
        }
        ChannelView out = record;
        dialog.writeTo(out);
        EXPECT_EQ(probeOf(out), c.expected);
        // The older x10 flag has to agree with the probe: set for the x10 kind, cleared for the
        // others, even though their gain differs from one too.
        EXPECT_EQ(out.hasX10(), c.expected.kind == ProbeKind::X10);
    }

    // A dialog opened on a clamp channel shows it; a gain that does not read stops the OK.
    ChannelView clamp = record;
    setProbe(clamp, customProbe(3.0, 0.0, "°C"));
    CDlgChProp again(0, clamp, &prompts);
    EXPECT_EQ(again.probeBox()->currentIndex(), static_cast<int>(ProbeKind::Custom));
    EXPECT_EQ(again.unitField()->text(), QStringLiteral("°C"));
    again.show();
    again.gainField()->setText(QStringLiteral("három"));
    again.accept();
    EXPECT_NE(again.result(), QDialog::Accepted);
    ASSERT_EQ(prompts.messageTexts().size(), 1u);
    EXPECT_EQ(prompts.messageTexts()[0], "Érvénytelen szám.");
}

// The unit's room is 8 bytes of UTF-8: "°" and "ü" take two each, so a unit
// of 7 characters can already be too long, and the OK says so in bytes.
TEST_F(ChannelPropertiesTest, TheUnitIsLimitedInBytesOfUtf8) {
    // "°C/üt" has 5 characters and 2+1+1+2+1 = 7 bytes, so it fits; "°C/ütem" has 7 characters but
    // 9 bytes and does not. The plain digits mark the limit itself, 8 accepted and 9 refused.
    const struct {
        const char* unit;
        bool accepted;
    } cases[] = {{"°C/üt", true}, {"°C/ütem", false}, {"12345678", true}, {"123456789", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        prompts.clear();
        CDlgChProp dialog(0, record, &prompts);
        dialog.show();
        dialog.probeBox()->setCurrentIndex(static_cast<int>(ProbeKind::Custom));
        dialog.unitField()->setText(QString::fromUtf8(c.unit));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(prompts.messageTexts().empty());
            ChannelView out = record;
            dialog.writeTo(out);
            EXPECT_EQ(probeOf(out).unitText(), c.unit);
        } else {
            ASSERT_EQ(prompts.messageTexts().size(), 1u);
            EXPECT_EQ(prompts.messageTexts()[0], "Legfeljebb 8 bájt írható be (egy ékezetes betű vagy a ° 2 bájt).");
        }
    }
}

TEST(TriggerDialogTest, OffersTheModesChannelsAndKeepsTheLevel) {
    TriggerSettings settings;
    settings.source = 1;
    settings.level = 1.25;
    settings.rawLevel = 6600;
    CTriggerPropDlg dialog(settings, 2, ChannelViews{}, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Trigger beállítások"));
    ASSERT_EQ(dialog.sourceBox()->count(), 2);
    EXPECT_EQ(dialog.sourceBox()->currentIndex(), 1);
    EXPECT_TRUE(dialog.enableBox()->isChecked());
    EXPECT_TRUE(dialog.risingButton()->isChecked());
    dialog.enableBox()->setChecked(false);
    dialog.fallingButton()->setChecked(true);
    dialog.sourceBox()->setCurrentIndex(0);
    // The level was not typed, so it comes back together with its raw value exactly as given,
    // although the source, the edge and the enable box have changed.
    const TriggerSettings out = dialog.settings();
    EXPECT_FALSE(out.enabled);
    EXPECT_EQ(out.edge, TriggerEdge::Falling);
    EXPECT_EQ(out.source, 0);
    EXPECT_EQ(out.level, 1.25);
    EXPECT_EQ(out.rawLevel, 6600);

    // A source the mode does not have: nothing selected, and OK keeps it.
    settings.source = 5;
    CTriggerPropDlg other(settings, 2, ChannelViews{}, nullptr);
    EXPECT_EQ(other.sourceBox()->currentIndex(), -1);
    EXPECT_EQ(other.settings().source, 5);
}

// Mode, level and hold-off: the level in the source's shown volts (x10
// applied), typed with a decimal comma or point; OK only while both fields
// are numbers and the hold-off lies within 0..10000 ms.
TEST(TriggerDialogTest, ModeLevelInShownVoltsAndHoldOff) {
    ChannelViews channels{};
    channels[1].x10 = 1;
    TriggerSettings settings;
    settings.source = 1;
    settings.level = 0.25;
    settings.rawLevel = 6440;
    settings.mode = TriggerMode::Normal;
    settings.holdOffUs = 2500;
    CTriggerPropDlg dialog(settings, 2, channels, nullptr);
    ASSERT_EQ(dialog.modeBox()->count(), 3);
    EXPECT_EQ(dialog.modeBox()->itemText(0), QStringLiteral("Automatikus"));
    EXPECT_EQ(dialog.modeBox()->itemText(1), QStringLiteral("Normál"));
    EXPECT_EQ(dialog.modeBox()->itemText(2), QStringLiteral("Egyszeri"));
    EXPECT_EQ(dialog.modeBox()->currentIndex(), 1);
    EXPECT_EQ(dialog.levelField()->text(), QStringLiteral("2,5"));  // 0.25 V at the input of a x10 probe
    // The hold-off is kept in microseconds and shown in milliseconds: 2500 / 1000 = 2,5.
    EXPECT_EQ(dialog.holdOffField()->text(), QStringLiteral("2,5"));
    EXPECT_EQ(dialog.settings(), settings);  // nothing typed: the record as it was

    // Goes through key events, so the text passes the field's input handling and the OK button is
    // updated as with a user. The field is cleared first because the keys would otherwise add to
    // the old number.
    const auto type = [](QLineEdit* field, const char* text) {
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(text));
    };
    struct Case {
        const char* level;
        const char* holdOff;
        bool ok;
        double inputVolts;  // of the level, when ok
        std::uint32_t holdOffUs;
    };
    // The source has a x10 probe, so the typed level is divided by ten: 3.75 gives 0.375 V at the
    // input. The hold-off is multiplied by 1000, 12,5 ms being 12500 us. Both ends of its range, 0
    // and 10000, are allowed; an empty field, a word or a value outside it disables the OK.
    const Case cases[] = {
        {"3.75", "12,5", true, 0.375, 12500},
        {"-1,5", "0", true, -0.15, 0},
        {"40", "10000", true, 4.0, 10'000'000},
        {"abc", "1", false, 0, 0},
        {"1", "", false, 0, 0},
        {"1", "-1", false, 0, 0},
        {"1", "10000,5", false, 0, 0},
    };
    dialog.modeBox()->setCurrentIndex(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " V, " << c.holdOff << " ms");
        type(dialog.levelField(), c.level);
        type(dialog.holdOffField(), c.holdOff);
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok);
        if (!c.ok) continue;
        const TriggerSettings out = dialog.settings();
        EXPECT_EQ(out.mode, TriggerMode::Single);
        EXPECT_DOUBLE_EQ(out.level, c.inputVolts);
        // The raw level must follow the volts at the input and not the typed number, which is ten
        // times larger here.
        EXPECT_EQ(out.rawLevel, trigger::rawLevelOf(c.inputVolts));
        EXPECT_EQ(out.holdOffUs, c.holdOffUs);
    }

    // Without a probe the typed number is the input's volts.
    type(dialog.levelField(), "2,5");
    // Changing the source keeps the typed number and reads it anew: 2,5 meant 0.25 V behind the
    // x10 probe and means 2.5 V on this channel.
    dialog.sourceBox()->setCurrentIndex(0);
    EXPECT_EQ(dialog.levelUnitLabel()->text(), QStringLiteral("V"));
    EXPECT_DOUBLE_EQ(dialog.settings().level, 2.5);
}

// Another probe: the level in its quantity and unit, through the probe both ways.
TEST(TriggerDialogTest, LevelInTheSourcesProbeQuantity) {
    ChannelViews channels{};
    setProbe(channels[0], probePreset(ProbeKind::Clamp10mVPerA));
    setProbe(channels[1], probePreset(ProbeKind::Pressure10Bar));
    TriggerSettings settings;
    settings.level = 0.05;
    // At 10 mV per ampere the stored 0.05 V reads as 5 A; typing 2,5 A goes the other way, 2.5 *
    // 0.01 = 0.025 V.
    CTriggerPropDlg clamp(settings, 2, channels, nullptr);
    EXPECT_EQ(clamp.levelField()->text(), QStringLiteral("5"));
    EXPECT_EQ(clamp.levelUnitLabel()->text(), QStringLiteral("A"));
    clamp.levelField()->clear();
    QTest::keyClicks(clamp.levelField(), QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(clamp.settings().level, 0.025);
    clamp.sourceBox()->setCurrentIndex(1);  // 0.5 V is 0 bar, 4.5 V 10 bar
    EXPECT_EQ(clamp.levelUnitLabel()->text(), QStringLiteral("bar"));
    clamp.levelField()->clear();
    QTest::keyClicks(clamp.levelField(), QStringLiteral("5"));
    // Ten bar span 4 V, so one bar is 0.4 V and the level is 0.5 + 5 * 0.4 = 2.5 V. The offset has
    // to be undone as well as the gain.
    EXPECT_DOUBLE_EQ(clamp.settings().level, 2.5);

    setProbe(channels[0], customProbe(0.0, 1.0, "x"));  // every input reads 1 x: no level to type
    CTriggerPropDlg flat(settings, 2, channels, nullptr);
    // A gain of zero cannot be inverted: no typed quantity leads back to one input voltage, so the
    // OK stays disabled from the start.
    EXPECT_FALSE(flat.okButton()->isEnabled());
}

}  // namespace
}  // namespace kvx
