// "Matematikai csatorna" over the pane as the main window wires it: the
// fields show the model's definition and OK gives it back, Cancel leaves it,
// refused values are told through the prompt layer, and the fill draws what
// the dialog defined.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <string>
#include <vector>

#include "graph/CGraphLayout.h"
#include "graph/MathChannelSetting.h"
#include "graph/Scales.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CMathChannelDlg.h"
#include "graph/widgets/GraphInputHandler.h"
#include "platform/Cp1250.h"
#include "platform/MemorySettingsStore.h"
#include "support/widgets/EventWaits.h"
#include "support/widgets/GraphPaneHarness.h"
#include "acquisition/SyntheticBlocks.h"

namespace kvx {
namespace {

// The tests put a definition into the model, open a dialog over it, work its fields and then look
// at the model, the settings and the recorded prompts. The settings live in memory and the prompts
// are scripted, so no message or colour choice waits for a user.
class MathChannelDlgTest : public ::testing::Test, public test::StoredPaneHarness {
protected:
    void SetUp() override {
        attachNewStore(1024, 768);
        ASSERT_TRUE(model->setChannelCount(2));
        auto& channels = model->view().channels;
        // Channel names are held in code page 1250, so the literals are converted first; the
        // dialog is later expected to show them as the same accented text.
        channels[0].setShortName(utf8ToCp1250("Akku"));
        channels[0].voltsPerDiv = 2.0;
        channels[1].setShortName(utf8ToCp1250("Áram"));
        channels[1].voltsPerDiv = 0.5;
        // At 10 mV per ampere, 0.5 V per division is 0.5 / 0.01 = 50 A per division, the figure
        // the expected product and quotient scales are built on.
        channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);  // 50 A/div
    }
    void TearDown() override { detachStore(); }

    std::unique_ptr<CMathChannelDlg> openDialog() {
        return std::make_unique<CMathChannelDlg>(*model, graph, &settings, &prompts);
    }
    // The zero line's client y `divisions` above the plot's centre.
    int zeroYAbove(double divisions) const { return scales::zeroLineY(divisions, 1.0, graph.layout().plot()); }
    static QStringList itemsOf(const QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }

    MemorySettingsStore settings;
};

// The first part opens and accepts the dialog untouched for each operation and expects the
// definition back bit for bit. The second part changes the fields by hand and expects the typed
// values in the model.
TEST_F(MathChannelDlgTest, FieldsShowTheDefinitionAndOkGivesItBackForEveryOperation) {
    const struct {
        MathOperation operation;
        const char* text;
        bool usesB;
    } cases[] = {{MathOperation::Sum, "A+B", true},       {MathOperation::Difference, "A−B", true},
                 {MathOperation::Product, "A×B", true},   {MathOperation::Quotient, "A÷B", true},
                 {MathOperation::Negate, "−A", false},    {MathOperation::Absolute, "|A|", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MathChannel math;
        math.enabled = true;
        math.operation = c.operation;
        // The sources are given in the reverse of the channel order, so a mix-up of the two boxes
        // would show.
        math.sourceA = 1;
        math.sourceB = 0;
        // Nine letters but ten bytes in UTF-8, as í takes two: this fills the name's room exactly.
        math.setName("Teljesítm");
        math.colour = rgbColour(10, 200, 90);
        // The sum is slightly more than 0.3 in binary, and the field shows "0,3". Reading the
        // field back would give a different double, so the equality after OK holds only if an
        // untouched field leaves the value alone.
        math.unitsPerDiv = 0.1 + 0.2;  // no short decimal: untouched, it stays exact
        math.zeroDivisions = 1.0 / 3.0 + 1.0;  // shown to four decimals: untouched, it stays exact
        math.setOwnUnit("kW");
        model->setMathChannel(math);
        // The model works out the zero line's y from the divisions for its own copy. The local one
        // has to be brought in line, or the comparison after OK would fail on this field.
        math.zeroY = zeroYAbove(math.zeroDivisions);  // where the model places it

        auto dialog = openDialog();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Matematikai csatorna"));
        EXPECT_TRUE(dialog->enabledBox()->isChecked());
        EXPECT_EQ(dialog->operationBox()->currentText(), QString::fromUtf8(c.text));
        EXPECT_EQ(itemsOf(dialog->sourceABox()), (QStringList{QStringLiteral("Akku"), QStringLiteral("Áram")}));
        EXPECT_EQ(dialog->sourceABox()->currentText(), QStringLiteral("Áram"));
        EXPECT_EQ(dialog->sourceBBox()->currentText(), QStringLiteral("Akku"));
        // Negate and Absolute take one operand, so the second source is shown but cannot be
        // changed.
        EXPECT_EQ(dialog->sourceBBox()->isEnabled(), c.usesB);
        EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Teljesítm"));
        EXPECT_EQ(dialog->scaleField()->text(), QStringLiteral("0,3"));
        EXPECT_EQ(dialog->unitField()->text(), QStringLiteral("kW"));
        EXPECT_EQ(dialog->zeroField()->text(), QStringLiteral("1,3333"));
        EXPECT_EQ(dialog->scaleUnitText(), QStringLiteral("kW/div"));
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(model->mathChannel(), math);
        // Asserted and not merely expected, because the next line dereferences the result.
        ASSERT_TRUE(readMathChannel(settings));
        EXPECT_TRUE(sameDefinition(*readMathChannel(settings), math)) << "kept in the settings";
    }

    // Every field changed by hand comes through OK.
    auto dialog = openDialog();
    // This dialog opens on the loop's last definition, |A|, with its name, scale and unit, so the
    // values set below differ from what the fields already hold.
    dialog->enabledBox()->setChecked(false);
    // The operation's number is used as the index, so the box must list the operations in the
    // order of the enum.
    dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Absolute));
    EXPECT_FALSE(dialog->sourceBBox()->isEnabled());
    dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Difference));
    EXPECT_TRUE(dialog->sourceBBox()->isEnabled());
    dialog->sourceABox()->setCurrentIndex(0);
    dialog->sourceBBox()->setCurrentIndex(1);
    dialog->nameField()->setText(QStringLiteral("Eltérés"));
    dialog->scaleField()->setText(QStringLiteral("2,5"));
    dialog->zeroField()->setText(QStringLiteral("-2"));
    // An emptied unit field replaces the "kW" left by the loop with no own unit at all.
    dialog->unitField()->clear();
    // The answer has to be queued before the click, since the button asks for the colour right
    // away.
    prompts.answerNextColour(rgbColour(1, 2, 3));
    dialog->colourButton()->click();
    dialog->accept();
    EXPECT_TRUE(prompts.messageTexts().empty());
    const MathChannel& math = model->mathChannel();
    EXPECT_FALSE(math.enabled);
    EXPECT_EQ(math.operation, MathOperation::Difference);
    EXPECT_EQ(math.sourceA, 0);
    EXPECT_EQ(math.sourceB, 1);
    EXPECT_EQ(std::string(math.nameText()), "Eltérés");
    EXPECT_EQ(math.colour, rgbColour(1, 2, 3));
    EXPECT_EQ(math.unitsPerDiv, 2.5);
    EXPECT_EQ(math.zeroDivisions, -2.0);
    EXPECT_EQ(math.zeroY, zeroYAbove(-2.0));
    EXPECT_EQ(std::string(math.ownUnitText()), "");
}

// With no definition set, the dialog proposes a scale and a unit from its sources and renews them
// with each change of operation, until the user types a scale of his own.
TEST_F(MathChannelDlgTest, FirstTimeTheScaleFollowsTheSourcesUntilTypedAndTheUnitIsTheirs) {
    auto dialog = openDialog();
    EXPECT_FALSE(dialog->enabledBox()->isChecked());
    EXPECT_EQ(dialog->operationBox()->currentText(), QStringLiteral("A+B"));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Math"));
    EXPECT_EQ(dialog->zeroField()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->scaleField()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->unitField()->placeholderText(), QStringLiteral("V"));
    // From 2 V and 50 A per division: the product is 2 * 50 = 100 W, the quotient 2 / 50 = 0.04 Ω,
    // and the negated first source keeps its 2 V.
    const struct {
        MathOperation operation;
        const char* scale;
        const char* unit;
    } cases[] = {{MathOperation::Product, "100", "W"},
                 {MathOperation::Quotient, "0,04", "Ω"},
                 {MathOperation::Negate, "2", "V"}};
    for (const auto& c : cases) {
        dialog->operationBox()->setCurrentIndex(static_cast<int>(c.operation));
        EXPECT_EQ(dialog->scaleField()->text(), QString::fromUtf8(c.scale)) << c.unit;
        EXPECT_EQ(dialog->unitField()->placeholderText(), QString::fromUtf8(c.unit));
        EXPECT_EQ(dialog->scaleUnitText(), QString::fromUtf8(c.unit) + QStringLiteral("/div"));
    }
    dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Product));
    // Both sources are now the clamp channel, and this product has no unit name of its own as
    // volts times amperes has.
    dialog->sourceABox()->setCurrentIndex(1);  // amperes squared: the units joined
    EXPECT_EQ(dialog->unitField()->placeholderText(), QStringLiteral("A·A"));
    dialog->sourceABox()->setCurrentIndex(0);
    // A picture is saved only when the environment names a directory; the checks do not depend on
    // it.
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty()) {
        dialog->show();
        dialog->grab().save(dir + QStringLiteral("/math-dialog.png"));
    }

    // Typed: the scale stays the user's.
    dialog->scaleField()->selectAll();
    QTest::keyClicks(dialog->scaleField(), QStringLiteral("250"));
    // The sum would propose 2 and the product after it 100, so a 250 that outlives both changes
    // shows that the proposals have stopped.
    dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Sum));
    EXPECT_EQ(dialog->scaleField()->text(), QStringLiteral("250"));
    dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Product));
    dialog->enabledBox()->setChecked(true);
    dialog->accept();
    const MathChannel& math = model->mathChannel();
    EXPECT_TRUE(math.enabled);
    EXPECT_EQ(math.unitsPerDiv, 250.0);
    EXPECT_EQ(math.zeroDivisions, 0.0);
    EXPECT_EQ(math.zeroY, zeroYAbove(0.0)) << "on the plot's centre";
    // The colour was not touched, so the one a new definition starts with must come through.
    EXPECT_EQ(math.colour, MathChannel{}.colour);
    EXPECT_EQ(std::string(math.ownUnitText()), "") << "the sources' unit, not a copy of it";
}

// Several fields and the colour are changed before the dialog is rejected, so a change written to
// the model too early would show in the comparison.
TEST_F(MathChannelDlgTest, CancelChangesNothing) {
    MathChannel math;
    math.enabled = true;
    math.zeroDivisions = 1.0;
    // Set to the place the model gives it, so that the whole definition can be compared at the
    // end.
    math.zeroY = zeroYAbove(1.0);
    model->setMathChannel(math);
    auto dialog = openDialog();
    dialog->enabledBox()->setChecked(false);
    dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Quotient));
    dialog->nameField()->setText(QStringLiteral("Más"));
    dialog->scaleField()->setText(QStringLiteral("7"));
    prompts.answerNextColour(rgbColour(1, 2, 3));
    dialog->changeColour();
    dialog->reject();
    EXPECT_EQ(model->mathChannel(), math);
    // No write at all, which also shows that giving the model a definition directly does not store
    // it.
    EXPECT_EQ(settings.writeCount(), 0);
}

// What makes no sense stops OK with the reason, the field focused, until it is put right.
TEST_F(MathChannelDlgTest, ValuesThatMakeNoSenseAreRefusedWithTheirReason) {
    // Each case names its field by the dialog's getter, so one loop can put a wrong value into any
    // of them. The name "Teljesítmény" takes 14 bytes against a room of 10, and "°C/ütem" 9
    // against 8.
    const struct {
        QLineEdit* (CMathChannelDlg::*field)() const;
        const char* typed;
        const char* message;
    } cases[] = {
        {&CMathChannelDlg::scaleField, "0", "A skála csak 0-nál nagyobb szám lehet."},
        {&CMathChannelDlg::scaleField, "-2", "A skála csak 0-nál nagyobb szám lehet."},
        {&CMathChannelDlg::scaleField, "sok", "A skála csak 0-nál nagyobb szám lehet."},
        {&CMathChannelDlg::scaleField, "", "A skála csak 0-nál nagyobb szám lehet."},
        {&CMathChannelDlg::zeroField, "4,5", "A nullvonal helye -4 és 4 osztás közötti szám lehet."},
        {&CMathChannelDlg::zeroField, "x", "A nullvonal helye -4 és 4 osztás közötti szám lehet."},
        // Pasted past the room (typing stops at it).
        {&CMathChannelDlg::nameField, "Teljesítmény", "A név legfeljebb 10 bájt lehet (egy ékezetes betű 2 bájt)."},
        {&CMathChannelDlg::unitField, "°C/ütem",
         "Az egység legfeljebb 8 bájt lehet (egy ékezetes betű vagy a ° 2 bájt)."},
    };
    const MathChannel before = model->mathChannel();
    auto dialog = openDialog();
    // Shown, because the loop checks that a refused OK leaves the dialog on the screen with the
    // wrong field focused.
    dialog->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* field = (dialog.get()->*c.field)();
        // Put back at the end of the pass, so that the next case has a single wrong field and the
        // message can be pinned on it.
        const QString good = field->text();
        field->setText(QString::fromUtf8(c.typed));
        // Earlier messages are dropped, so the exact comparison below also proves that one OK
        // brings one message.
        prompts.clear();
        dialog->accept();
        ASSERT_EQ(prompts.messageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(prompts.shown()[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), field);
        EXPECT_EQ(model->mathChannel(), before);
        field->setText(good);
    }
    // None of the refused values reached the settings; a good value in the same dialog is then
    // accepted.
    EXPECT_EQ(settings.writeCount(), 0);
    dialog->scaleField()->setText(QStringLiteral("1,5"));
    prompts.clear();
    dialog->accept();
    EXPECT_TRUE(prompts.messageTexts().empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(model->mathChannel().unitsPerDiv, 1.5);
}

// Keys are sent one at a time, and those past the room are dropped. "Teljesítm" fills the name's
// 10 bytes, and "°C/üte" the unit's 8, since °, ü and í take two each.
TEST_F(MathChannelDlgTest, TypingStopsAtTheRoomOfNameAndUnitCountedInBytes) {
    auto type = [](QLineEdit* field, const QString& text) {
        for (const QChar c : text) {
            // The event carries its character as text with no key code, which is enough for a line
            // edit to insert it.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    };
    auto dialog = openDialog();
    dialog->nameField()->clear();
    type(dialog->nameField(), QStringLiteral("Teljesítmény"));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Teljesítm"));
    type(dialog->unitField(), QStringLiteral("°C/ütem"));
    EXPECT_EQ(dialog->unitField()->text(), QStringLiteral("°C/üte"));
}

// A definition kept from the eight-channel mode is offered as it is in the
// two-channel mode and kept by OK; the fill gives it no value in any column
// (gaps, not the points of the screen before), and values again once its
// source is there.
TEST_F(MathChannelDlgTest, SourcePastTheChannelModeIsKeptAndGivesGaps) {
    running = true;
    // Both channels get a ramp that climbs from the zero value in steps of 4 up to 252 above it
    // and starts again after 64 samples.
    test::feed(*store, 2, 40, [](std::uint32_t, std::uint32_t sample, std::uint32_t) {
        return static_cast<std::uint16_t>(scales::kZeroValue + (sample % 64) * 4);
    });
    MathChannel math;
    math.enabled = true;
    math.operation = MathOperation::Negate;
    // Index 5 is the sixth channel, while the store here has two.
    math.sourceA = 5;
    math.zeroY = zeroYAbove(0.0);
    model->setMathChannel(math);
    auto dialog = openDialog();
    // The two channels there are, and the missing source as an entry of its own; without that
    // entry OK could not give the definition back unchanged.
    EXPECT_EQ(dialog->sourceABox()->count(), 3);
    EXPECT_EQ(dialog->sourceABox()->currentText(), QStringLiteral("CH6 (ebben az üzemmódban nincs)"));
    dialog->accept();
    EXPECT_EQ(model->mathChannel(), math);

    // Counts the columns of the last frame whose math point is marked as a gap. Points past
    // lastPointCount are not part of that frame and are left out.
    auto gaps = [&] {
        int n = 0;
        for (int i = 0; i < graph.lastPointCount(); ++i)
            n += store->points().math[static_cast<std::size_t>(i)].y == kFillGapY;
        return n;
    };
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(drawFreshFrame());
    // Without a fair number of points, the comparison below would also hold for an empty frame, as
    // 0 gaps in 0 points.
    ASSERT_GT(graph.lastPointCount(), 100);
    EXPECT_EQ(gaps(), graph.lastPointCount());

    dialog = openDialog();
    // Entry 1 is the second channel, which has data, so the next frame must have a value in each
    // column.
    dialog->sourceABox()->setCurrentIndex(1);
    dialog->accept();
    ASSERT_TRUE(drawFreshFrame());
    EXPECT_EQ(gaps(), 0);
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
        graph.frameImage().save(dir + QStringLiteral("/math-pane.png"));
    // The buffer now holds real values from the frame before, so the fill has to write the gaps
    // over them and cannot just skip the missing source.
    model->setMathChannel(math);  // as after a change of mode
    ASSERT_TRUE(drawFreshFrame());
    EXPECT_EQ(gaps(), graph.lastPointCount()) << "no points left from the screen before";
}

// Its label box (the first the channel mode leaves free) opens its dialog on
// a right click, as a channel's opens the channel's properties; what OK gives
// the model stays (the click's own handling is over before the dialog opens).
TEST_F(MathChannelDlgTest, RightClickOnItsLabelBoxOpensTheDialog) {
    MathChannel math;
    math.enabled = true;
    math.zeroY = zeroYAbove(0.0);
    model->setMathChannel(math);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    // The pane's input handler needs the settings too, since the dialog it opens stores the
    // definition there.
    graph.input().setSettings(&settings);
    bool answered = false;
    QTimer answer;
    // A modal dialog runs its own event loop, so the test cannot simply go on after the click. The
    // timer looks for the dialog every 5 ms, and a tick that finds none leaves it running for the
    // next.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CMathChannelDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // Stopped before OK, so that a later tick cannot answer a second time.
        answer.stop();
        dialog->scaleField()->setText(QStringLiteral("5"));
        dialog->accept();
        answered = true;
    });
    answer.start(5);
    // Two channels take boxes 0 and 1, so the math channel's is box 2.
    const Rect box = graph.layout().labelBox(2);
    QTest::mouseClick(&graph, Qt::RightButton, {}, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    // Works whether the click returns before the dialog opens or after it closes. The flag is set
    // after accept(), so by then the model has the new scale.
    ASSERT_TRUE(test::waitFor([&] { return answered; }));
    EXPECT_EQ(model->mathChannel().unitsPerDiv, 5.0);
    EXPECT_EQ(readMathChannel(settings)->unitsPerDiv, 5.0);
}

// What the pane's input changes of the math channel (its zero line dragged,
// its scale stepped) is kept too: a drag once it ends, not at every move.
TEST_F(MathChannelDlgTest, ZeroLineDraggedAndScaleSteppedInThePaneAreKept) {
    const Rect plot = graph.layout().plot();
    MathChannel math;
    math.enabled = true;
    math.unitsPerDiv = 2.0;
    // Puts the zero line at the y where the drag will press, so that the pointer takes hold of the
    // line itself.
    view::moveMathZeroLine(math, graph.layout(), plot.top + 100);  // where the drag starts
    model->setMathChannel(math);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    graph.input().setSettings(&settings);
    // `buttons` is the state after the event: the left button for a press or a move while held,
    // none for a release.
    auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), graph.mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&graph, &event);
    };
    // The middle of an entry in the layout's hit table, looked up at each call so that it follows
    // the current layout.
    auto centre = [&](int index) {
        const Rect& r = graph.layout().hitTable()[static_cast<std::size_t>(index)];
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    mouse(QEvent::MouseButtonPress, centre(hit::kLabelBox0 + 2), Qt::LeftButton);  // selects it
    mouse(QEvent::MouseButtonRelease, centre(hit::kLabelBox0 + 2), Qt::NoButton);
    const int strip = centre(hit::kZeroStrip).x();
    // Held from 100 to 130 to 160 pixels below the plot's top: two moves, so a write at each move
    // would be noticed.
    mouse(QEvent::MouseButtonPress, {strip, plot.top + 100}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {strip, plot.top + 130}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {strip, plot.top + 160}, Qt::LeftButton);
    // The model follows the pointer during the drag, while the settings wait for the release.
    ASSERT_EQ(model->mathChannel().zeroY, plot.top + 160);
    EXPECT_EQ(settings.writeCount(), 0) << "not while dragging";
    mouse(QEvent::MouseButtonRelease, {strip, plot.top + 160}, Qt::NoButton);
    ASSERT_TRUE(readMathChannel(settings));
    EXPECT_EQ(readMathChannel(settings)->zeroDivisions, model->mathChannel().zeroDivisions);
    // The stored divisions, turned back into a client y, must give the very row where the line was
    // dropped.
    EXPECT_EQ(zeroYAbove(model->mathChannel().zeroDivisions), plot.top + 160) << "kept in divisions";
    // One write for the whole drag; the click that selected the channel made none.
    EXPECT_EQ(settings.writeCount(), 1);

    // The scale buttons lie two entries apart from channel to channel, so label box 2 has its up
    // button at offset 4. One click takes 2 units per division to 5.
    mouse(QEvent::MouseButtonPress, centre(hit::kScaleUp0 + 2 * 2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre(hit::kScaleUp0 + 2 * 2), Qt::NoButton);
    EXPECT_EQ(model->mathChannel().unitsPerDiv, 5.0);
    ASSERT_TRUE(readMathChannel(settings));
    // The whole definition is compared, so the zero line kept by the drag must still be there
    // beside the new scale.
    EXPECT_TRUE(sameDefinition(*readMathChannel(settings), model->mathChannel()));
}

}  // namespace
}  // namespace kvx
