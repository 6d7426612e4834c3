/*
 * Builds main windows without a logger and checks their shell: title, menu, toolbar, status panes,
 * command rules, view switching, dialogs and events from worker threads. The expected menu and the
 * two command lists below are the reference for the item tests. Tests reach the window through
 * commandAction, executeCommand and setCommandHandler, and mostly look at the result at once;
 * where a timer has to act first they wait with QTRY macros. Modal dialogs are answered by a zero
 * timer set before the command, because the command does not return until the dialog closes.
 */
#include "app/widgets/CMainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <atomic>
#include <thread>
#include <vector>

#include "app/StatusLine.h"
#include "app/CommandTable.h"
#include "app/widgets/MainFrameGraph.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/Event.h"
#include "platform/NotificationDispatcher.h"
#include "platform/WorkerEvents.h"
#include "ui/widgets/CAboutDlg.h"

namespace kvx {
namespace {

// One expected menu entry. The text is UTF-8 and is compared whole, including the & of the
// mnemonic and the tab with the shortcut, such as "\tCtrl+Z"; for a separator it is not looked at.
struct Item {
    CommandId id;  // 0 = separator, 1 = the recent files' submenu
    const char* text;
};

// The menu as the user sees it, written out independently of the command table.
const std::vector<std::pair<const char*, std::vector<Item>>> kExpectedMenu = {
    {"&Fájl",
     {{57600, "&Új mérés"}, {32795, "Meg&nyitás..."}, {1, "Legutóbbi fájlok"}, {57602, "Be&zárás"}, {0, ""}, {57603, "&Mentés..."},
      {32880, "Exportálás…"}, {32881, "Kép mentése…"}, {0, ""}, {32882, "Nyomtatás…"}, {32883, "PDF-be mentés"}, {0, ""}, {32866, "Beállítások..."}, {0, ""}, {57665, "&Kilépés"}}},
    {"S&zerkesztés",
     {{57643, "&Visszavonás\tCtrl+Z"}, {0, ""}, {57635, "&Kivágás\tCtrl+X"}, {57634, "&Másolás\tCtrl+C"},
      {57637, "&Beillesztés\tCtrl+V"}}},
    {"KVX-4100",
     {{32780, "Kapcsolódás"}, {32781, "Kapcsolat bontása"}, {0, ""}, {32839, "1 csatornás üzemmód"},
      {32841, "2 csatornás üzemmód"}, {32843, "4 csatornás üzemmód"}, {32844, "8 csatornás üzemmód"}, {0, ""},
      {32789, "START"}, {32863, "Rögzítés"}, {32788, "STOP"}}},
    {"OBD",
     {{32851, "OBD interfész kezelése"}, {32805, "Olvasó alaphelyzetbe állítása"}, {0, ""},
      {32853, "OBD<->ECU kapcsolat indítása"}, {32854, "OBD<->ECU kapcsolat leállítása"},
      {32806, "Hibakódok száma + RI olvasása"}, {32809, "Hibakódok olvasása Mode 3"},
      {32819, "Hibakódok olvasása Mode 7"}, {0, ""}, {32812, "Hibakódok törlése"}}},
    {"&Nézet",
     {{59392, "&Eszköztár"}, {59393, "Á&llapotsor"}, {32807, "Default View"}, {0, ""}, {32836, "Kezdőkép"},
      {32828, "Idő grafikon"}, {0, ""}, {32838, "Kurzor"}, {32884, "Mérések"}, {32848, "Raszteres"}, {32870, "Trigger"},
      {32871, "Referencia"}, {32872, "Matematikai csatorna"}}},
    {"&Súgó",
     {{32775, "Meghajtó verzió"}, {32857, "Interfész sorozatszáma"}, {32777, "Interfész program verzió"}, {0, ""},
      {57664, "KVX-4100 Data Logger &névjegye"}}},
};

// The commands the shell handles itself so far; every other one waits for its handler.
const std::vector<CommandId> kShellCommands = {57665, 57664, 59392, 59393, 32836, 32828,
                                               32807, 32838, 32848, 32775, 32866, 32795, 32870,
                                               32881, 32882, 32883, 32884, 32871};
// Commands with a handler that a window without a logger or data keeps disabled.
const std::vector<CommandId> kDeviceCommands = {32780, 32781, 32839, 32841, 32843, 32844, 32789,
                                                32788, 32857, 32777, 57600, 57602, 57603, 32863, 32851, 32880,
                                                32872};

// Reads the command id kept in the action's data. An action without data gives 0, the same number
// the tables use for a separator.
CommandId idOf(const QAction* action) { return action->data().toUInt(); }

// Each test gets a window of its own, so handlers, check marks and display modes set by one test
// do not reach the next.
class MainFrameTest : public ::testing::Test {
protected:
    CMainFrame frame;
};

TEST_F(MainFrameTest, TitleCarriesTheProductVersion) {
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("KVX-4100 Data Logger v1.2.2.19"));
    // A path is appended after " - "; the call without an argument takes it off again.
    frame.refreshTitle("/data/run1.VNdat");
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("KVX-4100 Data Logger v1.2.2.19 - /data/run1.VNdat"));
    frame.refreshTitle();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("KVX-4100 Data Logger v1.2.2.19"));
    EXPECT_FALSE(frame.windowIcon().isNull());
}

TEST_F(MainFrameTest, MenuHoldsEveryItemInOrder) {
    const QList<QAction*> menus = frame.menuBar()->actions();
    // Has to stop the test on a mismatch, because the loop indexes the menus by the expected
    // count. The item count is checked the same way further down.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(kExpectedMenu.size()));
    for (std::size_t m = 0; m < kExpectedMenu.size(); ++m) {
        const auto& [title, items] = kExpectedMenu[m];
        QMenu* menu = menus[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(title));
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << title;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const QAction* a = actions[static_cast<qsizetype>(i)];
            // Separators carry neither text nor id, so the remaining checks are skipped for them.
            if (items[i].id == 0) {
                EXPECT_TRUE(a->isSeparator()) << title << " item " << i;
                continue;
            }
            EXPECT_EQ(a->text(), QString::fromUtf8(items[i].text)) << items[i].id;
            // The recent files entry is a submenu and not a command: its 1 is only a marker in the
            // table, so there is no id to compare.
            if (items[i].id == kRecentFilesMenu) {
                EXPECT_NE(a->menu(), nullptr);
                continue;
            }
            EXPECT_EQ(idOf(a), items[i].id) << title << " item " << i;
            // Must be the very same QAction object and not just an equal one; otherwise a state
            // set through commandAction would not show in the menu.
            EXPECT_EQ(frame.commandAction(items[i].id), a);
        }
    }
}

// Sorts every menu command into three kinds by the two lists. 57665 is a shell command: enabled,
// with a handler. 32789 is a device command: it has a handler but is disabled. 57635 is in neither
// list: disabled and without a handler. A command that gets its first handler has to be added to
// one of the lists.
TEST_F(MainFrameTest, CommandsWithoutHandlerAreDisabled) {
    for (const auto& [title, items] : kExpectedMenu) {
        for (const Item& item : items) {
            if (item.id == 0 || item.id == kRecentFilesMenu) continue;
            const bool shell = std::find(kShellCommands.begin(), kShellCommands.end(), item.id) != kShellCommands.end();
            const bool device =
                std::find(kDeviceCommands.begin(), kDeviceCommands.end(), item.id) != kDeviceCommands.end();
            // Enabled only for the shell commands; a device command's rule keeps it off while
            // there is no logger or data.
            EXPECT_EQ(frame.commandAction(item.id)->isEnabled(), shell) << item.id;
            EXPECT_EQ(frame.hasCommandHandler(item.id), shell || device) << item.id;
        }
    }
    // A disabled command does nothing when asked for.
    frame.executeCommand(cmd::kStart);
    // An id that no menu entry has. There is nothing to compare afterwards; the call only has to
    // return.
    frame.executeCommand(99999);
}

TEST_F(MainFrameTest, ToolBarButtonsInOrder) {
    QToolBar* bar = frame.mainToolBar();
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Eszköztár"));
    EXPECT_EQ(bar->iconSize(), QSize(24, 24));
    EXPECT_TRUE(bar->isMovable());
    EXPECT_TRUE(bar->isFloatable());
    EXPECT_EQ(bar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea);
    // The ids in toolbar order, 0 for a separator: 24 entries with 6 separators leave the 18
    // buttons counted at the end.
    const std::vector<CommandId> expected = {57600, 32795, 57602, 57603, 0,     32780, 32781, 0,
                                             32839, 32841, 32843, 32844, 0,     32870, 0,     32789,
                                             32863, 32788, 0,     32838, 32884, 32848, 0,     32851};
    const QList<QAction*> actions = bar->actions();
    // Guards the indexing below, as the loop runs over the expected list.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    int buttons = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QAction* a = actions[static_cast<qsizetype>(i)];
        if (expected[i] == 0) {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        ++buttons;
        EXPECT_EQ(idOf(a), expected[i]) << i;
        // Every button needs an icon, since a missing one would otherwise go unnoticed here.
        EXPECT_FALSE(a->icon().isNull()) << expected[i];
    }
    EXPECT_EQ(buttons, 18);
    EXPECT_EQ(frame.commandAction(32851)->toolTip(), QStringLiteral("OBD Interfész kezelése."));
    EXPECT_EQ(frame.commandAction(32789)->toolTip(), QStringLiteral("Mérés indítása"));
    EXPECT_EQ(frame.commandAction(57600)->statusTip(), QStringLiteral("Összes adat törlése és új mérés indítása"));
}

TEST_F(MainFrameTest, DisabledToolBarButtonsStillShowTheirTips) {
    frame.resize(1280, 1024);
    frame.show();
    // The buttons get their final geometry only once the window is laid out and shown, and the
    // positions below are taken from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QToolBar* bar = frame.mainToolBar();
    QAction* obd = frame.commandAction(cmd::kObdInterface);
    // Precondition of the test: with an enabled button it would prove nothing about disabled ones.
    ASSERT_FALSE(obd->isEnabled());
    QWidget* button = bar->widgetForAction(obd);
    ASSERT_NE(button, nullptr);
    // The request comes to the toolbar, or (docked) on to the frame.
    const QPoint pos = button->geometry().center();
    // The help event is made by hand and sent directly, so no mouse has to hover and no tooltip
    // delay has to pass. The position is in the toolbar's coordinates, because a widget's geometry
    // is relative to its parent.
    QHelpEvent atBar(QEvent::ToolTip, pos, bar->mapToGlobal(pos));
    QCoreApplication::sendEvent(bar, &atBar);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("OBD Interfész kezelése."));
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("OBD Interfész kezelése"));
    QToolTip::hideText();

    QWidget* start = bar->widgetForAction(frame.commandAction(cmd::kStart));
    // The same kind of point, converted to the frame's coordinates, for the case where the frame
    // receives the request and must find the button itself.
    const QPoint inFrame = bar->mapTo(&frame, start->geometry().center());
    QHelpEvent atFrame(QEvent::ToolTip, inFrame, frame.mapToGlobal(inFrame));
    QCoreApplication::sendEvent(&frame, &atFrame);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Mérés indítása"));
    QToolTip::hideText();
}

TEST_F(MainFrameTest, StatusBarHasFivePanesAndShowsPrompts) {
    // Replaces the real keyboard state, so the result does not depend on the keys of the machine.
    // With all three on, each pane shows its name.
    frame.setLockKeySource([] { return std::optional<LockKeyState>(LockKeyState{true, true, true}); });
    // No logger is attached to this window: the message pane says so.
    const char* texts[] = {kStatusNoLogger.data(), "CAPS", "NUM", "SCRL", ""};
    // Panes are addressed by number, so the texts above must stay in the order of the Pane enum.
    for (int pane = 0; pane < CMainFrame::kPaneCount; ++pane) {
        ASSERT_NE(frame.statusPane(static_cast<CMainFrame::Pane>(pane)), nullptr);
        EXPECT_EQ(frame.statusPane(static_cast<CMainFrame::Pane>(pane))->text(), QString::fromUtf8(texts[pane]));
    }
    EXPECT_EQ(frame.statusPane(CMainFrame::kEmptyPane)->objectName(), QStringLiteral("pane59142"));
    // isVisible is false for any child of a hidden window, so the visibility checks below need the
    // frame shown.
    frame.show();
    QApplication::processEvents();
    // Hovering an item shows its prompt in the message pane's place; leaving it brings the state line back.
    frame.commandAction(cmd::kExit)->showStatusText(frame.mainToolBar());
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Kilépés a programból"));
    // QStatusBar hides its ordinary widgets while a temporary message is up but keeps the
    // permanent ones, which is why the message pane goes and the CAPS pane stays.
    EXPECT_FALSE(frame.statusPane(CMainFrame::kMessagePane)->isVisible());
    EXPECT_TRUE(frame.statusPane(CMainFrame::kCapsPane)->isVisible());
    frame.statusBar()->clearMessage();
    EXPECT_TRUE(frame.statusPane(CMainFrame::kMessagePane)->isVisible());
}

TEST_F(MainFrameTest, LockKeyPanesFollowTheKeyboard) {
    LockKeyState keys{true, false, false};
    // Captures keys by reference, so a later change of the variable acts like a key press. The
    // source is replaced again before the test ends.
    frame.setLockKeySource([&] { return std::optional<LockKeyState>(keys); });
    // The new source is asked at once: no events have been handled since it was set.
    EXPECT_EQ(frame.statusPane(CMainFrame::kCapsPane)->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(frame.statusPane(CMainFrame::kNumPane)->text(), QString());
    EXPECT_EQ(frame.statusPane(CMainFrame::kScrollPane)->text(), QString());
    keys = {false, true, true};
    // Nothing announces the change to the window, so it has to ask the source again by itself;
    // QTRY keeps the event loop running meanwhile, for up to 2 s.
    QTRY_COMPARE_WITH_TIMEOUT(frame.statusPane(CMainFrame::kNumPane)->text(), QStringLiteral("NUM"), 2000);
    // Read without another wait, so a single refresh is expected to have set all three panes.
    EXPECT_EQ(frame.statusPane(CMainFrame::kCapsPane)->text(), QString());
    EXPECT_EQ(frame.statusPane(CMainFrame::kScrollPane)->text(), QStringLiteral("SCRL"));
    // A platform that does not tell: the panes keep their names.
    frame.setLockKeySource([] { return std::optional<LockKeyState>(); });
    EXPECT_EQ(frame.statusPane(CMainFrame::kCapsPane)->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(frame.statusPane(CMainFrame::kEmptyPane)->text(), QString());
}

TEST_F(MainFrameTest, HandlersAndRulesDriveTheItems) {
    bool running = false;
    int started = 0;
    QAction* start = frame.commandAction(cmd::kStart);
    // Replaces the window's own start handler and its rule. The rule's first value enables the
    // item; nullopt as the second leaves the check mark out of it.
    frame.setCommandHandler(cmd::kStart, [&] { ++started; running = true; },
                            [&] { return CommandState{!running, std::nullopt}; });
    // The item was disabled without a logger, so this shows that the new rule is applied as soon
    // as it is set.
    EXPECT_TRUE(start->isEnabled());
    start->trigger();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(start->isEnabled()) << "refreshed right after the command";
    frame.executeCommand(cmd::kStart);
    EXPECT_EQ(started, 1) << "a disabled command is not run";

    // A state change elsewhere shows up at the next periodic refresh.
    running = false;
    // Still the old state, because no event has been handled since the variable changed. The next
    // line runs the event loop and lets the refresh happen.
    EXPECT_FALSE(start->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 2000);

    // A check rule sets the item's mark.
    bool checked = true;
    // The handler flips the variable and the rule reports it. It starts as true, the first trigger
    // makes it false and the second true again, and the mark has to follow each time.
    frame.setCommandHandler(cmd::kChannels8, [&] { checked = !checked; },
                            [&] { return CommandState{true, checked}; });
    QAction* ch8 = frame.commandAction(cmd::kChannels8);
    EXPECT_TRUE(ch8->isChecked());
    ch8->trigger();
    EXPECT_FALSE(ch8->isChecked());
    ch8->trigger();
    EXPECT_TRUE(ch8->isChecked()) << "the rule, not the toggle of the item, sets the mark";
    // Disabled with the mark removed.
    frame.setCommandHandler(cmd::kChannels8, [] {}, [] { return CommandState{false, false}; });
    // Setting a handler again replaces the earlier pair, and its rule takes effect without waiting
    // for the periodic refresh.
    EXPECT_FALSE(ch8->isEnabled());
    EXPECT_FALSE(ch8->isChecked());
}

TEST_F(MainFrameTest, ViewCommandsSwitchTheGraphAndTheBars) {
    CGraphWnd* graph = frame.graphWnd();
    ASSERT_EQ(frame.centralWidget(), graph);
    // The start picture is the mode of a new window. The two view commands exclude each other, so
    // exactly one of their marks is set.
    EXPECT_EQ(graph->displayMode(), DisplayMode::StartPicture);
    EXPECT_TRUE(frame.commandAction(cmd::kStartPicture)->isChecked());
    EXPECT_FALSE(frame.commandAction(cmd::kTimeGraph)->isChecked());

    frame.executeCommand(cmd::kTimeGraph);
    EXPECT_EQ(graph->displayMode(), DisplayMode::TimeGraph);
    // Changing to the time graph needs new data as well as a new drawing. Both requests are still
    // pending here because no timer tick has come in between to take them.
    EXPECT_TRUE(graph->refillRequested());
    EXPECT_TRUE(graph->repaintRequested());
    EXPECT_FALSE(frame.commandAction(cmd::kStartPicture)->isChecked());
    EXPECT_TRUE(frame.commandAction(cmd::kTimeGraph)->isChecked());
    frame.executeCommand(cmd::kStartPicture);
    EXPECT_EQ(graph->displayMode(), DisplayMode::StartPicture);

    // The bars count as visible only in a shown window, so this comes before the toggles.
    frame.show();
    EXPECT_TRUE(frame.commandAction(cmd::kToolbar)->isChecked());
    frame.commandAction(cmd::kToolbar)->trigger();
    EXPECT_FALSE(frame.mainToolBar()->isVisible());
    EXPECT_FALSE(frame.commandAction(cmd::kToolbar)->isChecked());
    frame.commandAction(cmd::kStatusBar)->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_FALSE(frame.commandAction(cmd::kStatusBar)->isChecked());
    // A second trigger brings the bar back, so the command is a toggle that goes by the bar's
    // present state.
    frame.commandAction(cmd::kStatusBar)->trigger();
    EXPECT_TRUE(frame.statusBar()->isVisible());
}

TEST_F(MainFrameTest, AboutCommandShowsTheAboutBox) {
    QString shownVersion;
    // Has to be set before the command: the about box runs its own event loop inside
    // executeCommand, and the timer fires in that loop. Accepting the box is what lets the command
    // return.
    QTimer::singleShot(0, &frame, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        shownVersion = about->versionText();
        about->accept();
    });
    frame.executeCommand(cmd::kAbout);
    // If the timer had not found the box, the string would still be empty and this would fail.
    EXPECT_EQ(shownVersion, QStringLiteral("Verzió 1.2.2.19"));
}

TEST_F(MainFrameTest, FocusGoesToTheGraphPane) {
    frame.show();
    frame.activateWindow();
    // A widget has the keyboard focus only in the active window, so hasFocus would be false before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The focus is given to the frame, which has to pass it on to the graph pane.
    frame.setFocus();
    EXPECT_TRUE(frame.graphWnd()->hasFocus());
}

// The fill-done event goes from the worker straight to the graph pane, which
// draws the frame on the window thread while that thread waits for the worker.
TEST_F(MainFrameTest, FillDoneFromAWorkerReachesThePaneWhileTheWindowWaitsForIt) {
    Event finished(true, false);
    // Starts at -1, which no point count can be, so a worker that never got this far is told apart
    // from a wrong count.
    std::atomic<int> countWhenReturned{-1};
    std::thread worker([&] {
        frame.events().titleChanged();  // posted: nothing handles it yet
        // Returns only after the window thread has handled it; that is why the next line can read
        // the new count.
        frame.graphEvents().fillDone(21);
        countWhenReturned = frame.graphWnd()->lastPointCount();
        finished.set();
    });
    // The window thread waits for the worker while serving its blocking event: no deadlock.
    EXPECT_TRUE(frame.dispatcher().waitServing(finished, 10000));
    // Joining is possible only after the serving wait. Joined first, the window thread would sit
    // here while the worker waits in fillDone for that same thread, and neither would go on.
    worker.join();
    EXPECT_EQ(countWhenReturned.load(), 21) << "the pane drew before the worker went on";
    EXPECT_EQ(frame.graphWnd()->lastPointCount(), 21);
}

// The converter's repaint request sets the pane's own pending flag from the
// converter's thread; the pane's next tick (the only timer on the way) takes it.
TEST_F(MainFrameTest, ConverterRepaintRequestReachesThePaneDirectly) {
    CGraphWnd* graph = frame.graphWnd();
    // A second control over the frame's own pane and model; the request made through it must
    // arrive at that very pane.
    MainFrameGraph control(*graph, frame.graphModel());
    // Takes whatever repaint is still pending from the window's construction, so that the flag
    // seen later can only come from the converter.
    graph->onTimerTick();
    ASSERT_FALSE(graph->repaintRequested());
    std::thread converter([&] { control.convertTarget()->requestRepaint(); });
    // A plain join is enough here: the request only sets a flag and does not wait for the window
    // thread, unlike the fill-done event above.
    converter.join();
    // No events were handled since the request, so the flag cannot have come by way of a posted
    // message.
    EXPECT_TRUE(graph->repaintRequested());
    graph->onTimerTick();
    EXPECT_FALSE(graph->repaintRequested());
}

// Goes through a window's whole life twice in one process. The second round shows that a destroyed
// window leaves nothing behind that keeps the next from starting.
TEST(MainFrameLifetime, StartsAndClosesUnderTheOffscreenPlatform) {
    for (int round = 0; round < 2; ++round) {
        auto frame = std::make_unique<CMainFrame>();
        frame->resize(1280, 1024);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // The start picture is drawn at the first timer tick.
        QTRY_VERIFY_WITH_TIMEOUT(frame->graphWnd()->shownStartPicture() >= 0, 2000);
        const QByteArray shots = qgetenv("KVX_SHOTS");
        // Only in the first round, since the second would write over the same file name.
        if (round == 0 && !shots.isEmpty()) {
            frame->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/mainframe-offscreen.png"));
        }
        // close tells whether the window accepted it; a question about unsaved data could have
        // refused. The window is only hidden by this and is destroyed by the reset below.
        EXPECT_TRUE(frame->close());
        EXPECT_FALSE(frame->isVisible());
        frame.reset();
    }
}


// "Kurzor" and "Trigger" carry their check marks in the menu and on the toolbar
// (one action for both); the trigger dialog's OK stores the record, Cancel not.
TEST_F(MainFrameTest, CursorAndTriggerCarryTheirCheckMarks) {
    QAction* cursor = frame.commandAction(cmd::kCursor);
    QAction* trigger = frame.commandAction(cmd::kTrigger);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(frame.mainToolBar()->actions().contains(cursor));
    EXPECT_TRUE(frame.mainToolBar()->actions().contains(trigger));
    // Off in a new window, and each run of the command turns it over. The pane's own cursor state
    // has to go with the mark.
    EXPECT_FALSE(cursor->isChecked());
    frame.executeCommand(cmd::kCursor);
    EXPECT_TRUE(cursor->isChecked());
    EXPECT_TRUE(frame.graphWnd()->cursorsShown());
    frame.executeCommand(cmd::kCursor);
    EXPECT_FALSE(cursor->isChecked());

    // The trigger starts out enabled, so only a stored untick can clear this mark.
    EXPECT_TRUE(trigger->isChecked());
    // Prepares the answer to the next modal dialog. It must be called before the command that
    // opens it, and it captures by value because the timer runs after this lambda has returned.
    // The widgets are found by their object names.
    auto answerDialog = [](bool untick, const char* button) {
        QTimer::singleShot(0, [untick, button] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (untick) dialog->findChild<QCheckBox*>(QStringLiteral("enable"))->setChecked(false);
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    };
    // Unticks the box and then cancels. The OK case below does the same untick, so the button
    // alone decides whether the mark changes.
    answerDialog(true, "cancel");
    frame.executeCommand(cmd::kTrigger);
    EXPECT_TRUE(trigger->isChecked());
    answerDialog(true, "ok");
    frame.executeCommand(cmd::kTrigger);
    EXPECT_FALSE(trigger->isChecked());
}

}  // namespace
}  // namespace kvx
