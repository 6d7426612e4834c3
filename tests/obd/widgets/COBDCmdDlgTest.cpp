// The OBD control panel driven as a user would: clicks, ticks, the wheel, the
// clear question answered through the prompt layer; the panel works the OBD
// session of a main window over the simulated logger (its link thread not
// running: the requests stay in the command buffer, where the test reads them).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

#include "dtc/TroubleCodeList.h"
#include "dtc/widgets/CDTC_Display.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdInterfaceModel.h"
#include "device/DeviceLink.h"
#include "obd/ObdSession.h"
#include "obd/ObdStatusTexts.h"
#include "obd/widgets/COBDCmdDlg.h"
#include "obd/widgets/ReadinessDialog.h"
#include "ui/widgets/CIconButton.h"
#include "obd/widgets/PanelIconButton.h"
#include "platform/Cp1250.h"
#include "platform/TickSource.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/widgets/EventWaits.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"

namespace kvx {
namespace {

using test::whenShown;

using Texts = std::vector<std::string>;
using Pids = COBDInterface::Pids;

// Time stands at 0 for the whole test, so a result never depends on how long a step took.
class StillClock final : public TickSource {
public:
    std::uint32_t now() override { return 0; }
};

// PIDs 01..1F supported, none beyond (bit 0 clear).
constexpr std::uint32_t kPids01To1F = 0xFFFFFFFE;

// Each test gets its own simulated logger, link, session and panel. The panel is driven by real
// clicks, while the vehicle's side is played by feeding answer lines to the session and by
// draining its command buffer. No thread takes part, so a request stays queued until the test
// calls queued().
class COBDCmdDlgTest : public ::testing::Test {
public:  // the case tables reach the model through the fixture
    // The device has to be detected before its pipes can be opened, and both come before the tests
    // write to the logger. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
    // constructor.
    COBDCmdDlgTest() {
        EXPECT_TRUE(link.detectDevice());
        EXPECT_EQ(link.openPipes(), DeviceLink::kOpened);
        session.setPanelListener(&panel);
    }
    // The body of a destructor runs before the members go. The panel, declared last, is destroyed
    // before the session, so without this the session would keep a pointer to a dead listener.
    ~COBDCmdDlgTest() override { session.setPanelListener(nullptr); }

    // The requests waiting in the command buffer, oldest first, taken out as
    // the link thread would; the link's pauses before them go to `pauses`.
    Texts queued() {
        // The lock is held for the whole drain, as the buffer's head is read and then advanced in
        // separate steps. The text is copied into a string before the advance gives the slot back.
        ObdCommandBuffer& buffer = session.controller().commandBuffer();
        SemaphoreGuard guard(buffer.lock(), kWaitForever);
        Texts texts;
        while (!buffer.empty()) {
            texts.emplace_back(buffer.head().text());
            // A pause of 0 is left out, so `pauses` lists the real waits alone. It is not emptied
            // between calls: a test that compares it sees the waits of every drain so far.
            if (buffer.head().pauseMs != 0) pauses.push_back(buffer.head().pauseMs);
            buffer.advanceRead();
        }
        return texts;
    }

    // A missing name is reported but does not stop the test, and null is returned; a caller that
    // dereferences the result at once crashes right after the message. Hidden widgets are found
    // too, which the scrolled-out catalogue items need.
    template <typename T>
    T* child(const char* name) {
        T* widget = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    // The number in the object name is the index in the catalogue, from 0, not the row on the
    // screen: after scrolling, item(64) sits in row 0.
    QCheckBox* item(std::size_t i) { return child<QCheckBox>(QStringLiteral("obdItem%1").arg(i).toLatin1().constData()); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // On the box itself: a check box takes clicks on its box and label only.
    void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    // The ASSERT leaves this helper, not the test that called it. Calling it again after a close
    // shows the same panel object, which is how the tests look at what survives closing.
    void open() {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    // The interpreter's first prompt, then the answer to "0100".
    void connectVehicle() {
        // Idle first, then the mask of supported PIDs, which makes the model connected. The tests
        // that loop over cases call this again to get back to connected and idle after a case that
        // left the model busy.
        model.setBusy(false);
        model.supportedPids01To20(kPids01To1F);
    }
    // The line takes the session's normal way in but on the test's own thread, so its effect on
    // the model and the widgets can be checked on the next statement.
    void parse(std::string_view line) { session.onLine(line); }

    // Pictures are an extra for looking at: without KVX_SHOTS_DIR nothing is drawn or written, and
    // a picture that could not be saved does not fail the test.
    void savePicture(QWidget* widget, const char* name) {
        const QByteArray dir = qgetenv("KVX_SHOTS_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        widget->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name));
    }

    // The order of these members matters. Each is built from the ones above it and destroyed
    // before them: the backend needs the logger, the link the backend and the prompts, the session
    // the link, and the panel the session's parts.
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    sim::SimulatedBackend backend{logger};
    ScriptedPrompts prompts;
    DeviceLink link{backend, prompts};
    test::RecordingEvents events;
    StillClock clock;
    ObdSession session{link, prompts, events, clock};
    // This and `codes` refer to objects the session owns, so they must stay below it.
    ObdInterfaceModel& model = session.model();
    TroubleCodeList& codes = session.troubleCodes();
    std::vector<std::uint32_t> pauses;
    // The last part, the diagnosis, is what the permanent code, readiness and vehicle info tests
    // work with; the panel made in the font test is built without it.
    COBDCmdDlg panel{COBDCmdDlg::Parts{model, session.controller(), codes, prompts, events, &session.diagnosis()}};
};

// The nine buttons' enable rules, in the order of this table.
struct EnableCase {
    const char* name;
    // Brings the model to the state to check. The cases run in turn on one fixture, so it starts
    // from whatever the case before left.
    std::function<void(COBDCmdDlgTest&)> state;
    // `protocols` is the drop-down list's and is checked by itself; the other eight belong to the
    // buttons.
    bool protocols, setProtocol, connect, disconnect, stored, pending, clear, apply, clearMarks;
};

TEST_F(COBDCmdDlgTest, ButtonsFollowConnectionAndBusy) {
    const char* names[] = {"obdSetProtocol", "obdConnect", "obdDisconnect", "obdReadStored",
                           "obdReadPending", "obdClearCodes", "obdApply", "obdClearMarks"};
    const EnableCase cases[] = {
        {"not connected, idle", [](COBDCmdDlgTest& t) { t.model.setBusy(false); },
         true, true, true, false, false, false, false, false, false},
        {"connected, idle", [](COBDCmdDlgTest& t) { t.connectVehicle(); },
         false, false, false, true, true, true, true, true, true},
        {"connected, busy", [](COBDCmdDlgTest& t) { t.connectVehicle(); t.model.setBusy(true); },
         false, false, false, false, false, false, false, false, false},
        {"not connected, busy", [](COBDCmdDlgTest& t) { t.model.setBusy(false); t.model.setBusy(true); },
         false, false, false, false, false, false, false, false, false},
        {"disconnected again", [](COBDCmdDlgTest& t) { t.connectVehicle(); t.model.setConnected(false); t.model.setBusy(false); },
         true, true, true, false, false, false, false, false, false},
    };
    open();
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.state(*this);
        // Paired with `names` by index, so the two must keep the same order; a new button needs an
        // entry at the same place in both.
        const bool expected[] = {c.setProtocol, c.connect, c.disconnect, c.stored, c.pending, c.clear, c.apply, c.clearMarks};
        EXPECT_EQ(child<QComboBox>("obdProtocolList")->isEnabled(), c.protocols);
        for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(button(names[i])->isEnabled(), expected[i]) << names[i];
        // The close button, the free command and the log never depend on the link.
        EXPECT_TRUE(button("obdClose")->isEnabled());
        EXPECT_TRUE(button("obdSend")->isEnabled());
    }
}

// Every panel button's icon and caption lie inside the button and apart from
// each other, in each face the panel's font can resolve to here.
TEST_F(COBDCmdDlgTest, CaptionsAndIconsFitTheirButtonsInEachFace) {
    const QString family = QStringLiteral("MS Sans Serif");
    // The substitution table belongs to the whole application, not to this test, so the entries
    // found are kept here and put back at the end for the tests that follow.
    const QStringList kept = QFont::substitutes(family);
    for (const QString& face : {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}) {
        SCOPED_TRACE(face.toStdString());
        // Earlier substitutes are removed first, as a face added behind them would not be the one
        // chosen.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitution(family, face);
        // A fresh panel for each face: the fixture's own was built, and its font resolved, before
        // the substitution changed.
        COBDCmdDlg shown{COBDCmdDlg::Parts{model, session.controller(), codes, prompts, events}};
        // QFontInfo tells the face really in use, where QFont would give back the name asked for.
        // Without this check a machine lacking the face would measure some other one and pass.
        if (QFontInfo(shown.font()).family() != face) {
            ADD_FAILURE() << "the face is not installed (fonts-liberation2, fonts-dejavu-core)";
            continue;
        }
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        savePicture(&shown, face == QStringLiteral("DejaVu Sans") ? "obd-panel-dejavu.png" : "obd-panel-liberation.png");
        const QList<CIconButton*> buttons = shown.findChildren<CIconButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        for (const CIconButton* button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString());
            const CIconButton::ContentRects content = button->contentRects();
            // Inside the 3D border (two pixels) as well.
            const QRect inside = button->rect().adjusted(2, 2, -2, -2);
            // Writes a rectangle as "x,y wxh" for the failure messages.
            const auto where = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
            };
            EXPECT_TRUE(content.icon.isNull() || inside.contains(content.icon)) << where(content.icon);
            EXPECT_TRUE(content.caption.isNull() || inside.contains(content.caption)) << where(content.caption);
            // A null rectangle intersects nothing, so a button with just an icon or just a caption
            // passes here, as it does in the two checks above.
            EXPECT_FALSE(content.icon.intersects(content.caption)) << where(content.icon) << " " << where(content.caption);
        }
    }
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, kept);
}

TEST_F(COBDCmdDlgTest, OpensWithItsCaptionsHintsAndCatalogue) {
    open();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("OBD kezelőpult"));
    auto* protocols = child<QComboBox>("obdProtocolList");
    ASSERT_EQ(protocols->count(), 10);
    EXPECT_EQ(protocols->currentIndex(), 0);
    EXPECT_EQ(protocols->itemText(0), QStringLiteral("0: Automatikus"));
    EXPECT_EQ(protocols->itemText(9), QStringLiteral("9: ISO 15765-4 CAN (29 bit ID, 250 Kbaud)"));
    EXPECT_EQ(child<QLabel>("obdStatus")->text(), QStringLiteral("Kész."));

    struct Look { const char* name; int icon; const char* hint; int placement; };
    // The hint texts are compared as UTF-8, as this source is written in it. `icon` is the number
    // iconButtonIcon() gives back, and `placement` the button's imagePlacement().
    const Look looks[] = {
        {"obdClose", 160, "Ablak bezárása", 2},
        {"obdConnect", 146, "Csatlakozás a járműhöz.", 1},
        {"obdDisconnect", 145, "Kapcsolat bontása.", 1},
        {"obdReadStored", 163, "Állandó hibakódok olvasása. (Mode 3.)", 1},
        {"obdReadPending", 148, "Függő (még nem megerősített) hibakódok olvasása. (Mode 7.)", 1},
        {"obdClearCodes", 150, "Hibakódok törlése. (Mode 3.)", 1},
        {"obdSetProtocol", 153, "A kiválasztott OBD protokoll beállítása", 0},
        {"obdApply", 153, "A kiválasztott tételek beállítása adatblokk olvasáshoz", 0},
        {"obdClearMarks", 151, "Az összes jelölés törlése", 0},
    };
    for (const Look& look : looks) {
        EXPECT_EQ(iconButtonIcon(button(look.name)), look.icon) << look.name;
        auto* decorated = qobject_cast<CIconButton*>(button(look.name));
        // ASSERT, because the pointer is used on the lines below: a plain QPushButton under this
        // name would give null.
        ASSERT_NE(decorated, nullptr) << look.name;
        EXPECT_EQ(decorated->hint(), QString::fromUtf8(look.hint)) << look.name;
        EXPECT_TRUE(decorated->hintActive()) << look.name;
        EXPECT_FALSE(decorated->flatLook()) << look.name;
        EXPECT_EQ(decorated->imagePlacement(), look.placement) << look.name;
        EXPECT_FALSE(decorated->iconIn().isNull()) << look.name;
        EXPECT_TRUE(decorated->iconOut().isNull()) << look.name;
        EXPECT_FALSE(decorated->toolTip().isEmpty()) << look.name;
    }
    EXPECT_EQ(button("obdReadStored")->text(), QStringLiteral("Hibakódok\nolvasása\nMode 3."));
    EXPECT_EQ(button("obdReadPending")->text(), QStringLiteral("Hibakódok\nolvasása\nMode 7."));
    EXPECT_TRUE(button("obdSend")->isDefault());

    // The 80 catalogue items in a Times New Roman face, the first 16 shown.
    const auto catalogue = obdcatalogue::items();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        QCheckBox* box = item(i);
        // The catalogue holds its labels in CP1250, so they are converted before the comparison;
        // the raw bytes would differ at each accented letter.
        EXPECT_EQ(box->text().toStdString(), cp1250ToUtf8(catalogue[i].label.view())) << i;
        EXPECT_EQ(box->isVisible(), i < 16) << i;
        // The items are disabled here because no vehicle is connected yet, although they can
        // already be scrolled and read.
        EXPECT_FALSE(box->isEnabled()) << i;
    }
    // Rows 20 template pixels apart, inside their group and clear of its buttons.
    QGroupBox* group = panel.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Adatblokk választás"));
    // itemRect() takes a row on the screen, 0 to 15, not a catalogue index. The two agree here
    // because the list is at its top.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(item(static_cast<std::size_t>(k))->geometry(), panel.itemRect(k)) << k;
        EXPECT_TRUE(group->geometry().contains(panel.itemRect(k))) << k;
        EXPECT_LT(panel.itemRect(k).bottom(), button("obdApply")->geometry().top()) << k;
    }
    EXPECT_TRUE(group->geometry().contains(child<QScrollBar>("obdItemScroll")->geometry()));
    const QFontInfo face(item(0)->font());
    EXPECT_EQ(face.pointSize(), 10);
    EXPECT_TRUE(face.family() == QStringLiteral("Liberation Serif") || face.family() == QStringLiteral("Times New Roman"))
        << face.family().toStdString();

    // The command column lies inside the window.
    for (const char* name : {"obdCommand", "obdSend", "obdLog", "obdReadOnce"}) {
        // Looked up as plain QWidget since the four are of different classes. geometry() is
        // relative to the parent, so comparing it with the panel's own rectangle holds for direct
        // children of the panel.
        QWidget* widget = panel.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(panel.rect().contains(widget->geometry())) << name;
    }
    connectVehicle();
    // The lamp's state shows on the stored codes button: its icon goes from 163, checked in the
    // table above, to 148.
    model.setMil(true);
    EXPECT_EQ(iconButtonIcon(button("obdReadStored")), 148);
    savePicture(&panel, "obd-panel.png");
}

TEST_F(COBDCmdDlgTest, ScrollBarAndWheelMoveTheCatalogue) {
    open();
    auto* bar = child<QScrollBar>("obdItemScroll");
    EXPECT_EQ(bar->minimum(), 0);
    // 80 items less the 16 rows that are visible: at position 64 the last row shows item 79.
    EXPECT_EQ(bar->maximum(), 64);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(panel.scrollPosition(), 64);
    // Item i is visible when it lies in the 16 rows from the scroll position, here 64 to 79; the
    // others are hidden, not just moved out of sight.
    for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(item(i)->isVisible(), i >= 64) << i;
    EXPECT_EQ(item(64)->geometry(), panel.itemRect(0));
    EXPECT_EQ(item(79)->geometry(), panel.itemRect(15));
    EXPECT_EQ(obdcatalogue::items()[79].pid, 0x3B);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);  // no page size: stays
    EXPECT_EQ(panel.scrollPosition(), 64);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(panel.scrollPosition(), 63);

    struct WheelCase { int delta; int expected; };
    // Starts from 63. Each full 120 is one row, towards the end when negative, and the position
    // stays within 0 to 64: -360 is three rows but stops at 64, 240 goes from 63 to 61. Part of a
    // step is dropped, not saved up: 60 moves nothing, and -250 moves two rows, 61 to 63. 12000
    // would be 100 rows and stops at 0.
    const WheelCase wheels[] = {{-120, 64}, {-360, 64}, {120, 63}, {240, 61}, {60, 61}, {-250, 63}, {12000, 0}};
    for (const WheelCase& w : wheels) {
        QWheelEvent event(QPointF(200, 200), panel.mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, w.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Over the panel, and over the scroll bar, which follows the same rule.
        QCoreApplication::sendEvent(w.delta % 240 == 0 ? static_cast<QWidget*>(bar) : &panel, &event);
        EXPECT_EQ(panel.scrollPosition(), w.expected) << w.delta;
    }
    for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(item(i)->isVisible(), i < 16) << i;
}

TEST_F(COBDCmdDlgTest, ApplyingTenTickedItemsSendsTheFirstEightAndCloses) {
    open();
    connectVehicle();
    // Ten ticks for a data block of eight places: items 8 and 9 are the ones that must not reach
    // the logger.
    for (std::size_t i = 0; i < 10; ++i) {
        ASSERT_TRUE(item(i)->isEnabled()) << i;
        click(item(i));
    }
    click(button("obdApply"));
    const auto catalogue = obdcatalogue::items();
    Pids expected{};
    for (std::size_t k = 0; k < 8; ++k) expected[k] = catalogue[k].pid;
    EXPECT_EQ(logger->keptPids(), expected);  // the "S" packet the logger received
    EXPECT_EQ(events.count(test::Ev::ObdDataBlock), 1u);
    // The model keeps each PID together with its value index, whereas the logger receives the PIDs
    // alone, so both sides are checked.
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(model.dataBlock()[k], (ObdSelectionPair{catalogue[k].pid, catalogue[k].valueIndex})) << k;
    }
    // The close after applying may come a little later than the click, so the event loop is run
    // until the panel is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }));

    open();
    // The marks are rebuilt from what was applied: items 8 and 9 were ticked too, yet come back
    // unticked.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(item(i)->isChecked(), i < 8) << i;
}

TEST_F(COBDCmdDlgTest, ApplyingNothingWritesZerosAndCloses) {
    // Puts something other than zeros into the logger first; otherwise the check for zeros would
    // also pass if the button wrote nothing.
    ASSERT_TRUE(session.controller().writeSelection(Pids{0x0C, 0x0D}));
    open();
    connectVehicle();
    click(button("obdApply"));
    EXPECT_EQ(logger->keptPids(), Pids{});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }));
}

TEST_F(COBDCmdDlgTest, ClosingForgetsMarksThatWereNotApplied) {
    open();
    connectVehicle();
    click(item(2));
    click(button("obdApply"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }));
    const Pids applied = logger->keptPids();
    // The places are filled from the front: item 2 goes into place 0, whatever its index.
    EXPECT_EQ(applied[0], obdcatalogue::items()[2].pid);
    open();
    click(item(2));  // untick the applied one
    click(item(5));
    click(button("obdClose"));
    // Checked without waiting: the close button hides the panel within the click, unlike the apply
    // button above.
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(model.busy());
    open();
    // The applied mark on item 2 is back although it was unticked, and the tick on item 5 is gone.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(item(i)->isChecked(), i == 2) << i;
    EXPECT_EQ(logger->keptPids(), applied);  // closing wrote nothing
}

TEST_F(COBDCmdDlgTest, ClearMarksWritesEightZeroPidsAndStaysOpen) {
    open();
    connectVehicle();
    click(item(1));
    click(item(3));
    // As above, a selection that is not zero shows that the button really writes. This goes to the
    // controller directly, past the panel, and leaves the two ticks as they are.
    ASSERT_TRUE(session.controller().writeSelection(Pids{0x0C}));
    click(button("obdClearMarks"));
    EXPECT_EQ(logger->keptPids(), Pids{});
    // One event in all, though the logger's selection was written twice in this test.
    EXPECT_EQ(events.count(test::Ev::ObdDataBlock), 1u);
    EXPECT_EQ(model.dataBlock(), ObdInterfaceModel::DataBlock{});
    // Runs the event loop for a while, so that a close put off until after the click, as with the
    // apply button, would happen before the check.
    QTest::qWait(20);
    EXPECT_TRUE(panel.isVisible());
    for (std::size_t i = 0; i < 80; ++i) EXPECT_FALSE(item(i)->isChecked()) << i;
}

TEST_F(COBDCmdDlgTest, ConnectDisconnectAndProtocolQueueTheirSequences) {
    open();
    model.setBusy(false);
    // The index in the list is the protocol's number, so entry 6 must give "atsp6".
    child<QComboBox>("obdProtocolList")->setCurrentIndex(6);
    click(button("obdSetProtocol"));
    EXPECT_EQ(queued(), Texts{"atsp6\r\n"});
    EXPECT_EQ(pauses, std::vector<std::uint32_t>{100});
    EXPECT_FALSE(button("obdConnect")->isEnabled());  // busy until the prompt
    // Stands for the interpreter's prompt. Without it the connect button would still be disabled
    // and the next click would do nothing.
    model.setBusy(false);
    click(button("obdConnect"));
    EXPECT_EQ(queued(), (Texts{"atpc\r\n", "0100\r\n", "atdpn\r\n", "0101\r\n"}));
    EXPECT_EQ(cp1250ToUtf8(model.statusText()), "Csatlakozás a járműhöz.");
    EXPECT_EQ(child<QLabel>("obdStatus")->text(), QStringLiteral("Csatlakozás a járműhöz."));

    parse("41 00 BE 3E B8 10\r\n");  // the answer to "0100": connected
    model.setBusy(false);
    EXPECT_TRUE(button("obdDisconnect")->isEnabled());
    click(button("obdDisconnect"));
    EXPECT_EQ(queued(), Texts{"atpc\r\n"});
    // Disconnecting takes effect when the request is queued; no answer has been fed in here.
    EXPECT_FALSE(model.connected());
    EXPECT_EQ(child<QLabel>("obdStatus")->text(), QStringLiteral("Kapcsolat bontása."));
}

TEST_F(COBDCmdDlgTest, FreeCommandReadOnceAndTheLog) {
    open();
    child<QLineEdit>("obdCommand")->setText(QStringLiteral("atz"));
    click(button("obdSend"));
    EXPECT_EQ(queued(), Texts{"atz\r\n"});
    // The model has been busy since the start because no prompt has come yet, and sending worked
    // all the same.
    EXPECT_TRUE(model.busy());  // as it was: the free command does not mark busy

    // 70 letters are too many for one command: nothing may be queued, not even a shortened text,
    // and the status line says why.
    child<QLineEdit>("obdCommand")->setText(QString(70, QLatin1Char('a')));
    click(button("obdSend"));
    EXPECT_EQ(queued(), Texts{});
    EXPECT_EQ(model.statusText(), obdstatus::kCommandTooLong.view());

    // Each carriage return becomes a line end in the log, so the two here give the two newlines
    // expected below.
    panel.appendLog("ELM327 v1.5\r\r>");
    click(button("obdReadOnce"));  // nothing came: nothing appended
    EXPECT_EQ(child<QPlainTextEdit>("obdLog")->toPlainText(), QStringLiteral("ELM327 v1.5\n\n>"));
    // The interpreter's answer read straight from the pipe, packet header left out.
    const std::uint8_t request[] = {logger::kObdRequest, 4, 'a', 't', 'i', '\r'};
    ASSERT_NE(link.writeObd(request, sizeof request, 1000), 0);
    QString log;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        click(button("obdReadOnce"));
        log = child<QPlainTextEdit>("obdLog")->toPlainText();
        return log.endsWith(QLatin1Char('>'));
    }));
    EXPECT_TRUE(log.startsWith(QStringLiteral("ELM327 v1.5\n\n>ati\nELM327 v1.5"))) << log.toStdString();

    // The log survives closing; the command field is emptied on opening.
    panel.appendLog("\xE1");  // CP1250 a with acute, while closed
    click(button("obdClose"));
    open();
    EXPECT_EQ(child<QPlainTextEdit>("obdLog")->toPlainText(), log + QStringLiteral("á"));
    EXPECT_TRUE(child<QLineEdit>("obdCommand")->text().isEmpty());
}

// "Igen" clears and reads the stored codes afresh into the list, which ends
// with "A hibakódok törölve."; the other answers send nothing and list nothing.
TEST_F(COBDCmdDlgTest, ClearCodesAsksAndOnlyYesSendsTheClearAndReadsAgain) {
    // `answer` left empty means that no reply is scripted, so the prompt layer gives the
    // question's default, which is No. `texts` is what must be queued afterwards; an empty list
    // also means that no dialog opens.
    struct ClearCase { const char* name; std::optional<PromptAnswer> answer; Texts texts; };
    const ClearCase cases[] = {
        {"yes", PromptAnswer::Yes, {"04\r\n", "0101\r\n", "03\r\n"}},
        {"no", PromptAnswer::No, {}},
        {"default answer", std::nullopt, {}},
    };
    open();
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the model back to idle: the "yes" case leaves it busy, and the clear button would
        // then be disabled.
        connectVehicle();
        // Empties the buffer, so that the check at the end sees the requests of this click alone.
        queued();
        prompts.clear();
        if (c.answer) prompts.answerNextMessage(*c.answer);
        CDTC_Display& dialog = panel.troubleCodeDialog();
        bool listed = false;
        QString kind, stateWhileReading, stateAnswered, row;
        // Only a clear opens the list (a watcher that never fires would outlive the test).
        if (!c.texts.empty()) whenShown(&dialog, [&] {
            listed = true;
            kind = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeKind"))->text();
            stateWhileReading = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeState"))->text();
            // The answers come in the order of the requests: "44" to the clear, "41 01" to the
            // status, and "NO DATA" to the reading of stored codes, which ends it and brings up
            // the final text.
            parse("44\r\n");
            parse("41 01 00 07 65 04\r\n");
            parse("NO DATA\r\n");  // nothing stored any more
            stateAnswered = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeState"))->text();
            row = dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"))->topLevelItem(0)->text(0);
            savePicture(&dialog, "trouble-codes-cleared.png");
            dialog.accept();
        });
        click(button("obdClearCodes"));
        EXPECT_EQ(listed, c.texts.size() > 0);
        if (listed) {
            EXPECT_EQ(kind, QStringLiteral("Tárolt hibakódok száma:"));
            EXPECT_EQ(stateWhileReading, QStringLiteral("Olvasás…"));
            EXPECT_EQ(stateAnswered, QStringLiteral("A hibakódok törölve."));
            EXPECT_EQ(row, QStringLiteral("Nincs hibakód"));
        }
        ASSERT_EQ(prompts.shown().size(), 1u);
        const ScriptedPrompts::Shown shown = prompts.shown()[0];
        EXPECT_EQ(shown.text, "Biztos törli a hibakódokat?");
        EXPECT_EQ(shown.icon, MessageIcon::Question);
        EXPECT_EQ(shown.buttons, MessageButtons::YesNoDefaultNo);
        EXPECT_EQ(queued(), c.texts);
        // After "yes" the model stays busy, as no prompt is fed in; the refused cases never made
        // it busy.
        EXPECT_EQ(model.busy(), !c.texts.empty());
    }
}

TEST_F(COBDCmdDlgTest, ReadStoredCodesListsTheParsedCodesWithDescriptions) {
    open();
    connectVehicle();
    CDTC_Display& dialog = panel.troubleCodeDialog();
    QStringList codesShown, descriptions;
    QString count;
    whenShown(&dialog, [&] {
        parse("41 01 82 07 65 04\r\n");  // MIL on: the Mode 3 icon changes
        // Each pair of bytes is one code and 00 00 is filling: 01 33 gives P0133 and 02 44 gives
        // P0244. In the next line the top two bits of C1 select the letter U, so C1 23 is U0123.
        // The second line adds to the list instead of replacing it, which makes four.
        parse("43 01 33 02 44 00 00 \r\n");
        parse("43 01 27 C1 23 00 00 \r\n");
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            codesShown << list->topLevelItem(row)->text(0);
            descriptions << list->topLevelItem(row)->text(2).trimmed();
        }
        count = dialog.findChild<QLineEdit*>(QStringLiteral("troubleCodeCount"))->text();
        savePicture(&dialog, "trouble-codes.png");
        // Closes the list by its own OK button; the other tests call accept() or reject().
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("troubleCodeOk")), Qt::LeftButton);
    });
    click(button("obdReadStored"));  // returns when the list is closed
    EXPECT_EQ(queued(), (Texts{"0101\r\n", "03\r\n", "020200\r\n", "020000\r\n"})) << "and the freeze frame";
    EXPECT_EQ(codesShown, (QStringList{"P0133", "P0244", "P0127", "U0123"}));
    ASSERT_EQ(descriptions.size(), 4);
    EXPECT_FALSE(descriptions[0].isEmpty());
    EXPECT_FALSE(descriptions[1].isEmpty());
    EXPECT_EQ(descriptions[2], QStringLiteral("Beszívott levegő hőmérséklete túl magas"));
    EXPECT_EQ(descriptions[3], QStringLiteral("Kommunikáció megszakadt: legyezési szögsebesség-érzékelő modul"));
    EXPECT_EQ(count, QStringLiteral("4"));
    // The status byte 82 has its top bit set, which is the lamp, so the icon is the same as after
    // setMil(true).
    EXPECT_EQ(iconButtonIcon(button("obdReadStored")), 148);
    // Codes arriving after the list closed are dropped.
    parse("43 01 33 00 00 00 00 \r\n");
    EXPECT_EQ(codes.count(), 4u);
    EXPECT_FALSE(codes.isOpen());
}

TEST_F(COBDCmdDlgTest, ReadPendingCodesPausesAndOpensTheSameList) {
    open();
    connectVehicle();
    CDTC_Display& dialog = panel.troubleCodeDialog();
    QString first, kind;
    whenShown(&dialog, [&] {
        parse("47 01 35 00 00 00 00 \r\n");
        first = dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"))->topLevelItem(0)->text(0);
        kind = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeKind"))->text();
        savePicture(&dialog, "trouble-codes-pending.png");
        dialog.reject();
    });
    click(button("obdReadPending"));
    EXPECT_EQ(queued(), Texts{"07\r\n"});
    // The request for pending codes carries a pause of 100 before it, counted from an empty
    // `pauses`, as nothing else was drained in this test.
    EXPECT_EQ(pauses, std::vector<std::uint32_t>{100});
    EXPECT_EQ(first, QStringLiteral("P0135"));
    EXPECT_EQ(kind, QStringLiteral("Függő hibakódok száma:"));
}

// The interpreter's own answer ends the reading: "NO DATA" is no code stored,
// an error answer a reading that failed.
TEST_F(COBDCmdDlgTest, InterpreterMessagesEndTheReading) {
    struct Ending { const char* line; const char* count; const char* state; int rows; };
    // "NO DATA" gives a count of 0 and one row, the line that says there is no code. After an
    // error the count stays empty and there are no rows, so a failed reading cannot be taken for a
    // car without codes. "SEARCHING..." is no ending: the list goes on waiting.
    const Ending endings[] = {
        {"NO DATA\r\n", "0", "", 1},
        {"CAN ERROR\r\n", "", "A hibakódok olvasása nem sikerült.", 0},
        {"UNABLE TO CONNECT\r\n", "", "A hibakódok olvasása nem sikerült.", 0},
        {"SEARCHING...\r\n", "", "Olvasás…", 0},
    };
    open();
    CDTC_Display& dialog = panel.troubleCodeDialog();
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.line);
        connectVehicle();
        queued();
        QString count, state;
        // -1 can never be a row count, so it shows up if the handler did not run. The two empty
        // strings would not: they equal the expected texts of some cases.
        int rows = -1;
        whenShown(&dialog, [&] {
            parse(e.line);
            count = dialog.findChild<QLineEdit*>(QStringLiteral("troubleCodeCount"))->text();
            state = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeState"))->text();
            rows = dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"))->topLevelItemCount();
            dialog.accept();
        });
        click(button("obdReadStored"));
        EXPECT_EQ(count, QString::fromUtf8(e.count));
        EXPECT_EQ(state, QString::fromUtf8(e.state));
        EXPECT_EQ(rows, e.rows);
    }
}

TEST_F(COBDCmdDlgTest, ModalPanelKeepsFollowingTheModel) {
    QString statusWhileOpen;
    bool disconnectEnabled = false;
    // exec() runs its own event loop until the panel closes, so the model is changed from inside
    // it. The click on the close button at the end is what lets exec() return.
    whenShown(&panel, [&] {
        connectVehicle();
        disconnectEnabled = button("obdDisconnect")->isEnabled();
        parse("NO DATA\r\n");
        statusWhileOpen = child<QLabel>("obdStatus")->text();
        click(button("obdClose"));
    });
    panel.exec();
    EXPECT_TRUE(disconnectEnabled);
    EXPECT_NE(statusWhileOpen, QStringLiteral("Kész."));
    EXPECT_FALSE(statusWhileOpen.isEmpty());
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

TEST_F(COBDCmdDlgTest, DiagnosisButtonsFollowTheCodeButtons) {
    open();
    const char* names[] = {"obdReadPermanent", "obdReadiness", "obdVehicleInfo"};
    // Idle but not connected: being idle is not enough to enable these three.
    model.setBusy(false);
    for (const char* name : names) EXPECT_FALSE(button(name)->isEnabled()) << name << " before the connection";
    connectVehicle();
    for (const char* name : names) EXPECT_TRUE(button(name)->isEnabled()) << name;
    model.setBusy(true);
    for (const char* name : names) EXPECT_FALSE(button(name)->isEnabled()) << name << " while busy";
}

TEST_F(COBDCmdDlgTest, PermanentCodesOpenTheListOfTheirKind) {
    open();
    connectVehicle();
    CDTC_Display& dialog = panel.troubleCodeDialog();
    QString first, kind;
    whenShown(&dialog, [&] {
        // Here the byte after 4A is the number of codes, not part of one: 01, then the code 01 33,
        // P0133.
        parse("4A 01 01 33 \r\n");
        first = dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"))->topLevelItem(0)->text(0);
        kind = dialog.findChild<QLabel*>(QStringLiteral("troubleCodeKind"))->text();
        dialog.reject();
    });
    click(button("obdReadPermanent"));
    EXPECT_EQ(queued(), Texts{"0A\r\n"});
    EXPECT_EQ(first, QStringLiteral("P0133"));
    EXPECT_EQ(kind, QStringLiteral("Végleges hibakódok száma:"));
}

TEST_F(COBDCmdDlgTest, ReadinessTableFollowsTheAnswers) {
    open();
    connectVehicle();
    ReadinessDialog* dialog = panel.readinessDialog();
    ASSERT_NE(dialog, nullptr);
    QString before, mil, count, engine;
    std::vector<QStringList> rows;
    whenShown(dialog, [&] {
        // Read before an answer is fed in, to catch the text shown while waiting.
        before = dialog->findChild<QLabel*>(QStringLiteral("readinessMil"))->text();
        // The bench car: MIL on, one code, catalyst and evaporative system incomplete.
        parse("41 01 81 07 65 05 \r\n");
        // The same layout for the current driving cycle, which fills the last column. Its last
        // byte is 01, so just the catalyst is incomplete and the evaporative system is ready here,
        // unlike in the column before.
        parse("41 41 00 07 65 01 \r\n");
        mil = dialog->findChild<QLabel*>(QStringLiteral("readinessMil"))->text();
        count = dialog->findChild<QLabel*>(QStringLiteral("readinessCodeCount"))->text();
        engine = dialog->findChild<QLabel*>(QStringLiteral("readinessEngine"))->text();
        auto* table = dialog->findChild<QTreeWidget*>(QStringLiteral("readinessTable"));
        for (int row = 0; row < table->topLevelItemCount(); ++row)
            rows.push_back({table->topLevelItem(row)->text(0), table->topLevelItem(row)->text(1), table->topLevelItem(row)->text(2)});
        savePicture(dialog, "diag-readiness.png");
        dialog->accept();
    });
    click(button("obdReadiness"));
    EXPECT_EQ(queued(), (Texts{"0101\r\n", "0141\r\n"}));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Készenléti tesztek"));
    EXPECT_EQ(before, QStringLiteral("Olvasás…"));
    EXPECT_EQ(mil, QStringLiteral("világít"));
    EXPECT_EQ(count, QStringLiteral("1"));
    EXPECT_EQ(engine, QStringLiteral("szikragyújtású (benzin)"));
    const std::vector<QStringList> expected = {
        {"Égéskimaradás", "kész", "kész"},
        {"Üzemanyag-rendszer", "kész", "kész"},
        {"Átfogó alkatrészfigyelés", "kész", "kész"},
        {"Katalizátor", "nem kész", "nem kész"},
        {"Fűtött katalizátor", "nem támogatott", "nem támogatott"},
        {"Üzemanyaggőz-visszatartó rendszer", "nem kész", "kész"},
        {"Szekunder levegő", "nem támogatott", "nem támogatott"},
        {"Klíma hűtőközeg", "nem támogatott", "nem támogatott"},
        {"Lambda szonda", "kész", "kész"},
        {"Lambda szonda fűtés", "kész", "kész"},
        {"EGR / VVT rendszer", "nem támogatott", "nem támogatott"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(COBDCmdDlgTest, VehicleIdentityInThePanelAndTheFreezeFrameBesideItsCode) {
    open();
    connectVehicle();
    // Set before the answers come, as on CAN they are laid out differently: long ones are split
    // into numbered lines, and a list of codes starts with its count.
    model.setBus(ObdBus::Can);
    click(button("obdVehicleInfo"));
    EXPECT_EQ(queued(), (Texts{"0902\r\n", "0904\r\n", "0906\r\n", "090A\r\n"}));
    for (const char* line : {"014 \r\n", "0: 49 02 01 57 4B 58 \r\n", "1: 34 31 30 30 42 4E 43 \r\n", "2: 31 32 33 34 35 36 37 \r\n",
                             "\r\n", "013 \r\n", "0: 49 04 01 4B 56 58 \r\n", "1: 53 49 4D 2D 45 43 4D \r\n",
                             "2: 2D 30 31 33 33 00 00 \r\n", "\r\n", "49 06 01 08 D3 E1 83 \r\n", "\r\n", "017 \r\n",
                             "0: 49 0A 01 45 43 4D \r\n", "1: 00 2D 45 6E 67 69 6E \r\n", "2: 65 43 6F 6E 74 72 6F \r\n",
                             "3: 6C 00 00 00 00 00 00 \r\n", "\r\n"})
        parse(line);
    EXPECT_EQ(child<QLabel>("obdVin")->text(), QStringLiteral("WKX4100BNC1234567"));
    EXPECT_EQ(child<QLabel>("obdEcuName")->text(), QStringLiteral("ECM-EngineControl"));
    EXPECT_EQ(child<QLabel>("obdCalibration")->text(), QStringLiteral("KVXSIM-ECM-0133"));
    // The label shows the calibration alone; the check number from "49 06", 08 D3 E1 83, is found
    // in the tooltip.
    EXPECT_EQ(child<QLabel>("obdCalibration")->toolTip(), QStringLiteral("KVXSIM-ECM-0133: CVN 08D3E183"));
    savePicture(&panel, "diag-panel-identity.png");
    session.onPrompt();  // the last answer's prompt: idle again

    // Stored codes, then the freeze frame: its masks ask for its values, which hang under the code.
    CDTC_Display& dialog = panel.troubleCodeDialog();
    Texts valueRequests;
    QStringList frameLines;
    whenShown(&dialog, [&] {
        parse("41 01 81 07 65 05 \r\n");
        parse("43 01 01 33 \r\n");
        parse("42 02 00 01 33 \r\n");
        // The mask names the PIDs the frame holds, from the top bit of the first byte as PID 01.
        // 58 gives 02, 04 and 05, 18 gives 0C and 0D, and 80 gives 11. 02 is the frame's own code,
        // answered in the line before, so five values are left to ask for.
        parse("42 00 00 58 18 80 00 \r\n");
        // Drained here and not after the click, because the requests for the values are queued
        // when the mask arrives.
        valueRequests = queued();
        // The byte after the PID is the frame number, 00, and the value follows. 5A is 90 of 255,
        // 35.3 %; 80 is 128 less 40, 88 °C; 21 98 is 8600 quarters, 2150 1/min; 3E is 62 km/h; 2E
        // is 46 of 255, 18.0 %.
        for (const char* line : {"42 04 00 5A \r\n", "42 05 00 80 \r\n", "42 0C 00 21 98 \r\n", "42 0D 00 3E \r\n", "42 11 00 2E \r\n"})
            parse(line);
        QTreeWidgetItem* code = dialog.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"))->topLevelItem(0);
        // The frame hangs under its code as child rows with their text in column 2; the first
        // child is the heading, and the values follow in the order of their PIDs.
        for (int i = 0; i < code->childCount(); ++i) frameLines << code->child(i)->text(2);
        savePicture(&dialog, "diag-code-list-freeze-frame.png");
        dialog.accept();
    });
    click(button("obdReadStored"));
    EXPECT_EQ(valueRequests, (Texts{"0101\r\n", "03\r\n", "020200\r\n", "020000\r\n", "020400\r\n", "020500\r\n",
                                    "020C00\r\n", "020D00\r\n", "021100\r\n"}))
        << "the reading's own requests, then one for each value of the frame";
    EXPECT_EQ(frameLines, (QStringList{"Rögzített adatok (freeze frame):", "Számított terhelés: 35.3 %",
                                       "Hűtővíz hőmérséklet: 88 °C", "Motor fordulatszám: 2150 1/min",
                                       "Jármű sebesség: 62 km/h", "Fojtószelep helyzet: 18.0 %"}));
}

}  // namespace
}  // namespace kvx
