// Walks the texts a user of the window can meet (menus, toolbar, status bar,
// every dialog, Qt's own message boxes, file and colour dialogs, the fields'
// context menu) and looks for English words. The kept names are the product's
// and the technical ones the program shows as they are.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <set>

#include "app/widgets/CMainFrame.h"
#include "dtc/widgets/CDTC_Display.h"
#include "types/ChannelView.h"
#include "graph/widgets/CDlgChProp.h"
#include "graph/widgets/CTriggerPropDlg.h"
#include "obd/widgets/COBDCmdDlg.h"
#include "platform/widgets/FileDialogColumns.h"
#include "recording/FileCommands.h"
#include "recording/widgets/CSettingsSheet.h"
#include "platform/widgets/QtPrompts.h"
#include "WindowWithoutLogger.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/EventWaits.h"
#include "ui/widgets/CAboutDlg.h"
#include "ui/widgets/QtTranslation.h"

namespace kvx {
namespace {

// Names shown as they are: the product, the logger's commands and views, the
// standards' terms, the lock-key panes, the version information's legal line and
// the units of measure ("bar" of the pressure transducer).
const std::set<QString> kKeptNames = {
    QStringLiteral("START"), QStringLiteral("STOP"),    QStringLiteral("Trigger"), QStringLiteral("Default"),
    QStringLiteral("View"),  QStringLiteral("Data"),    QStringLiteral("Logger"),  QStringLiteral("Mode"),
    QStringLiteral("OBD"),   QStringLiteral("USB"),     QStringLiteral("CAPS"),    QStringLiteral("NUM"),
    QStringLiteral("SCRL"),  QStringLiteral("OK"),      QStringLiteral("Copyright"), QStringLiteral("Vendral"),
    QStringLiteral("bar"),
};

// Words of the framework's English and of English window texts in general.
const std::set<QString> kEnglish = {
    "about",    "action",   "add",       "alpha",     "all",     "and",       "apply",    "attached", "back",
    "bar",      "basic",    "blue",      "byte",      "bytes",   "cancel",    "channel",  "characters",
    "choose",   "clear",    "clipboard", "close",     "code",    "codes",     "color",    "colors",   "colour",
    "colours",  "comment",  "computer",  "connect",   "connected", "contents", "copy",    "create",   "custom",
    "cut",      "date",     "delete",    "detail",    "device",  "directory", "disconnect", "display", "done",
    "drive",    "driver",   "edit",      "enter",     "error",   "exit",      "file",     "files",    "folder",
    "for",      "forward",  "green",     "help",      "hide",    "hue",       "information", "insert", "interface",
    "last",     "list",     "look",      "measurement", "modified", "more",   "name",     "new",      "no",
    "number",   "of",       "off",      "open",      "options",   "or",      "parent",    "paste",    "pick",     "please",
    "positions", "power",   "question",  "quit",      "read",    "reader",    "ready",    "record",   "recording",
    "red",      "redo",     "rename",    "reset",     "running", "sat",       "save",     "screen",   "select",
    "selection", "serial",  "set",       "settings",  "short",   "show",      "size",     "start",    "status",
    "stop",     "take",     "than",     "the",       "to",        "toggle",  "toolbar",   "type",     "undo",     "unknown",
    "val",      "version",  "warning",   "window",    "with",    "yes",
};

// Gathers texts together with the place they were found, and judges them only when englishWords is
// called. Widgets may therefore be gone by then, since the strings are held by value.
class TextWalk {
public:
    // Empty texts are dropped, so size() counts only texts that there was something to read in.
    void add(const QString& where, const QString& text) {
        if (!text.isEmpty()) mTexts.push_back({where, text});
    }
    // Descends into submenus through their actions, so no menu has to be opened. All entries of a
    // submenu keep the place name of the menu they were reached from.
    void addActions(const QString& where, const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            add(where, action->text());
            add(where, action->toolTip());
            add(where, action->statusTip());
            if (action->menu() != nullptr) addActions(where, action->menu()->actions());
        }
    }
    void addWidget(const QString& where, QWidget& root) {
        add(where, root.windowTitle());
        QList<QWidget*> widgets = root.findChildren<QWidget*>();
        // findChildren returns descendants at every depth but not the root itself, whose own tips
        // and actions would otherwise be missed.
        widgets.prepend(&root);
        for (QWidget* w : widgets) {
            add(where, w->toolTip());
            add(where, w->statusTip());
            // The casts are separate tests and not a chain of else branches: each yields null for
            // a widget of another class, and a widget contributes whatever applies to it.
            if (auto* label = qobject_cast<QLabel*>(w)) add(where, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w)) add(where, button->text());
            if (auto* group = qobject_cast<QGroupBox*>(w)) add(where, group->title());
            if (auto* field = qobject_cast<QLineEdit*>(w)) add(where, field->placeholderText());
            if (auto* box = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < box->count(); ++i) add(where, box->itemText(i));
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i) add(where, tabs->tabText(i));
            // A view may have no model set, so both are checked. Only the column headings are
            // collected here; the contents of the rows are not.
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view != nullptr && view->model() != nullptr) {
                const QAbstractItemModel* model = view->model();
                // The column count is asked for under the view's root index, because in a tree
                // model it can differ from parent to parent.
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                    add(where, model->headerData(c, Qt::Horizontal).toString());
            }
            addActions(where, w->actions());
        }
    }

    // "where: word in 'text'" for every English word not kept.
    std::vector<std::string> englishWords() const {
        std::vector<std::string> found;
        // The accented range keeps Hungarian words whole. With plain A to Z, "Idő" would be cut to
        // "Id", and such fragments could match an English word by chance.
        static const QRegularExpression word(QStringLiteral("[A-Za-zÀ-ž]+"));
        for (const auto& [where, text] : mTexts) {
            // The ampersand that marks a shortcut letter must go first: "E&xit" would otherwise be
            // split into "E" and "xit", and neither is in the list.
            const QString plain = QString(text).remove(QLatin1Char('&'));
            for (auto match = word.globalMatch(plain); match.hasNext();) {
                const QString w = match.next().captured();
                // Kept names must match in exact case, while the English list is searched in lower
                // case. "STOP" passes but "Stop" is reported, and "bar" passes as a unit although
                // it is in both lists, while "Bar" does not.
                if (kKeptNames.count(w) == 0 && kEnglish.count(w.toLower()) != 0)
                    found.push_back((where + QStringLiteral(": ") + w + QStringLiteral(" in '") + plain +
                                     QLatin1Char('\'')).toStdString());
            }
        }
        return found;
    }
    std::size_t size() const { return mTexts.size(); }

private:
    std::vector<std::pair<QString, QString>> mTexts;
};

class HungarianWindowTest : public ::testing::Test {
protected:
    HungarianWindowTest() {
        // The translation is installed before the window is created, so that texts fetched from Qt
        // during construction are already Hungarian.
        installQtTranslation(*qApp);
        window.create().show();
    }

    test::WindowWithoutLogger window{"hungarian"};
    // Dereferences the frame that create() supplies in the constructor, so it can be used from the
    // test body on.
    CMainFrame& frame() { return *window.frame; }
    TextWalk walk;
};

TEST_F(HungarianWindowTest, NoEnglishWordOutsideTheKeptNames) {
    // The window: menus, toolbar, status bar, and the bars' own context menu.
    walk.add(QStringLiteral("menu"), QString());
    // Each top-level action is expected to carry a menu, since its submenu is dereferenced without
    // a check.
    for (QAction* menu : frame().menuBar()->actions()) {
        walk.add(QStringLiteral("menu"), menu->text());
        walk.addActions(QStringLiteral("menu ") + menu->text(), menu->menu()->actions());
    }
    walk.addWidget(QStringLiteral("toolbar"), *frame().mainToolBar());
    walk.addWidget(QStringLiteral("status bar"), *frame().statusBar());
    // Qt hands the popup menu over to the caller, hence the unique_ptr. It can be null when the
    // window has no bars to list, so that is checked before use.
    std::unique_ptr<QMenu> barsMenu(frame().createPopupMenu());
    ASSERT_NE(barsMenu, nullptr);
    walk.addActions(QStringLiteral("bars menu"), barsMenu->actions());

    // The dialogs of the window.
    ChannelView channel;
    // The dialogs from here on are constructed but not shown; their child widgets exist already,
    // which is all the walk needs.
    CDlgChProp properties(0, channel, &window.prompts);
    walk.addWidget(QStringLiteral("channel properties"), properties);
    // The context menu is normally built by the field on a right click. Requested directly, it
    // belongs to the caller and has to be deleted here.
    std::unique_ptr<QMenu> fieldMenu(properties.shortNameField()->createStandardContextMenu());
    walk.addActions(QStringLiteral("field context menu"), fieldMenu->actions());
    CTriggerPropDlg trigger(TriggerSettings{}, 8, ChannelViews{});
    walk.addWidget(QStringLiteral("trigger"), trigger);
    CAboutDlg about;
    walk.addWidget(QStringLiteral("about"), about);
    CSettingsSheet sheet(window.prompts);
    walk.addWidget(QStringLiteral("settings"), sheet);
    // The panel is a child of the frame and is found by its object name, so renaming that object
    // makes the assertion below fail.
    auto* panel = frame().findChild<COBDCmdDlg*>(QStringLiteral("obdPanel"));
    ASSERT_NE(panel, nullptr);
    walk.addWidget(QStringLiteral("OBD panel"), *panel);
    walk.addWidget(QStringLiteral("trouble codes"), panel->troubleCodeDialog());

    // Qt's own: message boxes with every button set, the file, folder and colour dialogs.
    QMessageBox box(QMessageBox::Question, QStringLiteral("KVX-4100"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    // One box with four standard buttons is enough to read all their labels, as Qt supplies those
    // texts itself.
    walk.addWidget(QStringLiteral("message box"), box);
    QFileDialog files(nullptr, QStringLiteral("Megnyitás"), QDir::tempPath(), QtPrompts::qtFilter(kRecordingFilter));
    FileDialogColumns::applyTo(files);
    files.show();
    // "treeView" is the object name Qt gives the detail list inside its own file dialog; a native
    // dialog would have no such child.
    auto* list = files.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // Qt's file model reads the folder in the background, so the rows arrive some time after
    // show(). The wait needs at least one entry in the temporary folder.
    ASSERT_TRUE(test::waitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
    walk.addWidget(QStringLiteral("file dialog"), files);
    // The type column is filled by the model row by row, and addWidget has taken only the
    // headings, so these cells are read separately.
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        walk.add(QStringLiteral("file dialog type"), list->model()->index(row, FileDialogColumns::kType, list->rootIndex()).data().toString());
    QColorDialog colours;
    // The platform's own dialog would leave no Qt child widgets to walk through.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    walk.addWidget(QStringLiteral("colour dialog"), colours);

    // A walk that collected next to nothing would find no English word and pass; this minimum
    // rules that out.
    EXPECT_GT(walk.size(), 100u);
    const std::vector<std::string> english = walk.englishWords();
    // Each word becomes a failure of its own, so a single run names them all with their places.
    for (const std::string& found : english) ADD_FAILURE() << found;
}

}  // namespace
}  // namespace kvx
