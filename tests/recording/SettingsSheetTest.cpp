/*
 * Drives the settings dialog through its real widgets and checks its layout, how it shows a path,
 * and what OK and Cancel leave in an in-memory settings store. The layout and picture tests build
 * the sheet themselves and show it without a modal loop. The others call run(), which blocks until
 * the sheet closes, so they first arm whenSheetShown with the clicks to make and queue the folder
 * answers. Once run() has returned they look at the store, the recorded chooser calls and the
 * messages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "FolderCallLog.h"
#include "platform/MemorySettingsStore.h"
#include "recording/TempFilePath.h"
#include "recording/TempFileSetting.h"
#include "recording/widgets/CPageGeneralSettings.h"
#include "recording/widgets/CSettingsSheet.h"
#include "recording/widgets/SettingsCommand.h"
#include "ui/widgets/DialogUnits.h"

namespace kvx {
namespace {

constexpr const char* kStored = "/home/u/KVX4100 REC/KVXTemp.VNdat";

// Runs `act` on the sheet once it is the active modal window (inside its own event loop).
void whenSheetShown(std::function<void(CSettingsSheet*)> act) {
    // The timer must be armed before the modal loop starts, because the test is blocked from then
    // on. It has no parent, so it has to delete itself.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // act is captured by copy, since this function returns before the timer fires. What act holds
    // by reference is still alive, because the tests call run() in the same scope.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so events handled during the clicks cannot start act a
            // second time. deleteLater is needed because this code runs inside the timer's own
            // signal.
            timer->stop();
            timer->deleteLater();
            // act has to end by clicking settingsOk or settingsCancel; otherwise the modal loop
            // goes on and run() does not return.
            act(sheet);
        }
    });
    timer->start();
}

template <typename T>
T* child(QWidget* parent, const char* name) {
    // ASSERT_NE cannot be used in a function that returns a value, so a missing name is only
    // recorded as a failure here and null is returned.
    auto* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The whole path the field shows (its text may lose the middle; the tool tip holds it whole).
QString pathShown(CSettingsSheet* sheet) { return child<QLineEdit>(sheet, "tempFilePathEdit")->toolTip(); }
void click(CSettingsSheet* sheet, const char* button) {
    QTest::mouseClick(child<QPushButton>(sheet, button), Qt::LeftButton);
}

class SettingsSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(homeDir.isValid()); }
    std::string home() const { return homeDir.path().toStdString(); }
    // True in these tests when OK stored a path; false after Cancel, when the store could not be
    // opened, or when OK met an empty path.
    bool run() { return runSettingsCommand(nullptr, store, prompts, home()); }

    QTemporaryDir homeDir;
    MemorySettingsStore store;
    // Answers the folder chooser from the queue in script and keeps the title and initial folder
    // of the calls in folderCalls.
    FolderCallLog prompts;
};

TEST_F(SettingsSheetTest, LaidOutFromTheTemplate) {
    CSettingsSheet sheet(prompts);
    sheet.generalPage()->setPath(QString::fromLatin1(kStored));
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Beállítások"));
    // show() does not make a dialog modal as exec() does, so this holds only if the sheet sets it
    // itself.
    EXPECT_TRUE(sheet.isModal());
    ASSERT_EQ(sheet.tabs()->count(), 1);
    EXPECT_EQ(sheet.tabs()->tabText(0), QStringLiteral("Általános"));
    EXPECT_EQ(sheet.tabs()->widget(0), sheet.generalPage());

    // OK and Cancel, nothing else besides the page's own button.
    const auto buttons = sheet.findChildren<QPushButton*>();
    // The search is recursive, so the three are OK, Cancel and the page's browse button.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(sheet.okButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(sheet.okButton()->isDefault());
    EXPECT_EQ(sheet.cancelButton()->text(), QStringLiteral("Mégse"));

    CPageGeneralSettings* page = sheet.generalPage();
    // The expected pixels are worked out from the page's own font, so the test does not depend on
    // which font the machine has.
    const DialogUnits du(page->font());
    EXPECT_EQ(page->size(), du.size(195, 127));
    // Positions are in dialog units. The edit ends at 7 + 161 = 168, the browse button starts 3
    // units later and ends at 171 + 17 = 188, the same right edge as the hint, which leaves a
    // margin of 7 in the 195-unit page.
    const struct {
        const char* name;
        QRect geometry;
        const char* text;
    } controls[] = {
        {"tempFileLabel", du.rect(7, 18, 90, 8), "Az átmeneti fájl helye:"},
        {"tempFilePathEdit", du.rect(7, 30, 161, 14), kStored},
        {"browseFolderButton", du.rect(171, 30, 17, 14), "..."},
        {"tempFileHint", du.rect(7, 47, 181, 39),
         "Rögzítés közben ebbe a fájlba dolgozik a program.\nLehetőleg arra a meghajtóra helyezze, ahol a legtöbb "
         "szabad hely van és ahol a végleges mentéseket fogja tárolni."},
    };
    for (const auto& c : controls) {
        auto* widget = child<QWidget>(page, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        QString text;
        // At most one of the three casts succeeds; a widget of another kind leaves the text empty
        // and fails the comparison.
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
        if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    // An unset property converts to 0, so a missing id fails here just as a wrong one does.
    EXPECT_EQ(page->pathEdit()->property("controlId").toInt(), 1056);
    EXPECT_EQ(page->browseButton()->property("controlId").toInt(), 1058);

    // The hint fits its box.
    auto* hint = child<QLabel>(page, "tempFileHint");
    EXPECT_LE(hint->heightForWidth(hint->width()), hint->height());

    // The path can be read and scrolled, not typed into.
    QLineEdit* edit = page->pathEdit();
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->hasFrame());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString::fromLatin1(kStored));
}

// A path wider than its field keeps its start and its file name, and the tool tip holds it whole.
TEST_F(SettingsSheetTest, ALongPathLosesItsMiddleNotItsEnd) {
    const QString path = QStringLiteral("/home/technikus/Mérések/2027/Szerviz műhely/Ügyfelek autói/KVX4100 REC/KVXTemp.VNdat");
    CSettingsSheet sheet(prompts);
    sheet.generalPage()->setPath(path);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QLineEdit* edit = sheet.generalPage()->pathEdit();
    EXPECT_EQ(edit->toolTip(), path);
    EXPECT_TRUE(edit->text().startsWith(QStringLiteral("/home/"))) << edit->text().toStdString();
    EXPECT_TRUE(edit->text().endsWith(QStringLiteral("KVXTemp.VNdat"))) << edit->text().toStdString();
    EXPECT_TRUE(edit->text().contains(QChar(0x2026)));
    // Measured with the field's own font: the shortened text must fit with 4 pixels to spare, or
    // the end of the file name would scroll out of sight.
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width() - 4);
    // The page must hand back the path it was given, not the field's text, which now has an
    // ellipsis in it.
    EXPECT_EQ(sheet.generalPage()->path(), path);
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
        sheet.grab().save(dir + QStringLiteral("/settings_long_path.png"));
}

// A picture of the sheet to look at: KVX_SHOTS_DIR=DIR.
TEST_F(SettingsSheetTest, SheetShot) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KVX_SHOTS_DIR not set";
    CSettingsSheet sheet(prompts);
    sheet.generalPage()->setPath(QString::fromLatin1(kStored));
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_TRUE(sheet.grab().save(dir + QStringLiteral("/settings_sheet.png")));
}

TEST_F(SettingsSheetTest, FolderChooserSetsThePathInTheChosenFolder) {
    // The file name stays and only the folder changes, with one separator between them: "/",
    // "/data" and "/data/" must not give a doubled slash. A cancelled chooser (nullopt) and a
    // choice without a path (empty string) are different answers, but both leave the path as it
    // was.
    const struct {
        const char* name;
        std::optional<std::string> chosen;
        const char* shown;
    } cases[] = {
        {"root", "/", "/KVXTemp.VNdat"},
        {"folder", "/data", "/data/KVXTemp.VNdat"},
        {"folder with separator", "/data/", "/data/KVXTemp.VNdat"},
        {"cancelled", std::nullopt, kStored},
        {"no file-system path", std::string(), kStored},
    };
    for (const auto& c : cases) {
        // The previous case ended with OK and stored its own path, so it is put back; otherwise
        // the chooser would start from that folder.
        store.setString(kTempFileNameValue, kStored);
        prompts.folderCalls.clear();
        prompts.script.answerNextFolder(c.chosen);
        QString before, after;
        whenSheetShown([&](CSettingsSheet* sheet) {
            before = pathShown(sheet);
            click(sheet, "browseFolderButton");
            after = pathShown(sheet);
            click(sheet, "settingsOk");
        });
        EXPECT_TRUE(run()) << c.name;
        EXPECT_EQ(before, QString::fromLatin1(kStored)) << c.name;
        EXPECT_EQ(after, QString::fromLatin1(c.shown)) << c.name;
        ASSERT_EQ(prompts.folderCalls.size(), 1u) << c.name;
        EXPECT_EQ(prompts.folderCalls[0].title, "Válasszon könyvtárat");
        EXPECT_EQ(prompts.folderCalls[0].initialFolder, "/home/u/KVX4100 REC") << c.name;
        // OK is clicked in the cancelled cases too, so there the old path is what ends up stored.
        EXPECT_EQ(store.value(kTempFileNameValue).text, c.shown) << c.name;
    }
    EXPECT_TRUE(prompts.script.messageTexts().empty());
}

TEST_F(SettingsSheetTest, ChooserStartsFromTheFolderShownNow) {
    store.setString(kTempFileNameValue, kStored);
    prompts.script.answerNextFolder("/data");
    prompts.script.answerNextFolder(std::nullopt);
    whenSheetShown([&](CSettingsSheet* sheet) {
        click(sheet, "browseFolderButton");
        // The first choice is on the page but not in the store, which still holds kStored, so a
        // start in /data can only come from the page.
        click(sheet, "browseFolderButton");
        click(sheet, "settingsCancel");
    });
    EXPECT_FALSE(run());
    ASSERT_EQ(prompts.folderCalls.size(), 2u);
    EXPECT_EQ(prompts.folderCalls[1].initialFolder, "/data");
}

TEST_F(SettingsSheetTest, CancelWritesNothingEvenAfterAFolderWasChosen) {
    store.setString(kTempFileNameValue, kStored);
    prompts.script.answerNextFolder("/data");
    QString chosen;
    whenSheetShown([&](CSettingsSheet* sheet) {
        click(sheet, "browseFolderButton");
        chosen = pathShown(sheet);
        click(sheet, "settingsCancel");
    });
    EXPECT_FALSE(run());
    EXPECT_EQ(chosen, QStringLiteral("/data/KVXTemp.VNdat"));
    // The setString above is not counted, so 0 means that the command itself wrote nothing.
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_EQ(store.value(kTempFileNameValue).text, kStored);
}

TEST_F(SettingsSheetTest, OkWithoutChangeWritesTheSameValueAgain) {
    store.setString(kTempFileNameValue, kStored);
    whenSheetShown([&](CSettingsSheet* sheet) { click(sheet, "settingsOk"); });
    EXPECT_TRUE(run());
    // OK does not compare with the stored value first: an unchanged path still costs one write.
    EXPECT_EQ(store.writeCount(), 1);
    EXPECT_EQ(store.value(kTempFileNameValue).kind, SettingsValue::Kind::String);
    EXPECT_EQ(store.value(kTempFileNameValue).text, kStored);
}

TEST_F(SettingsSheetTest, WithoutAStoredPathThePageShowsTheDefault) {
    for (const bool otherType : {false, true}) {
        // The first round creates this folder through OK; left in place, it would let the second
        // round's folder check pass by itself.
        std::filesystem::remove_all(defaultTempFolder(home()));
        store.remove(kTempFileNameValue);
        if (otherType) store.setOther(kTempFileNameValue);
        QString shown;
        whenSheetShown([&](CSettingsSheet* sheet) {
            shown = pathShown(sheet);
            click(sheet, "settingsOk");
        });
        EXPECT_TRUE(run());
        EXPECT_EQ(shown.toStdString(), defaultTempFilePath(home())) << otherType;
        EXPECT_EQ(store.value(kTempFileNameValue).text, defaultTempFilePath(home())) << otherType;
        // Stored with its folder, so the next recording can create the file.
        EXPECT_TRUE(std::filesystem::is_directory(defaultTempFolder(home()))) << otherType;
    }
}

TEST_F(SettingsSheetTest, SettingsThatCannotBeOpenedWhenShown) {
    store.setString(kTempFileNameValue, kStored);
    store.setOpenFails(true);
    // A text that is not empty, so that the empty result expected below proves the act ran.
    QString shown = QStringLiteral("not yet");
    whenSheetShown([&](CSettingsSheet* sheet) {
        shown = pathShown(sheet);
        click(sheet, "settingsOk");
    });
    EXPECT_FALSE(run());
    EXPECT_EQ(shown, QString());
    // Told once on showing and once on OK; nothing written.
    EXPECT_EQ(prompts.script.messageTexts(),
              (std::vector<std::string>{"Registry open error.", "Registry open error."}));
    EXPECT_EQ(prompts.script.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(store.writeCount(), 0);

    // Open again by OK: the empty path is not stored over the one there.
    prompts.script.clear();
    // The store still refuses to open while the sheet is being filled, which gives the one message
    // expected below. It opens again just before OK, so OK meets an empty path with a working
    // store and refuses it without a message.
    whenSheetShown([&](CSettingsSheet* sheet) {
        store.setOpenFails(false);
        click(sheet, "settingsOk");
    });
    store.setOpenFails(true);
    EXPECT_FALSE(run());
    EXPECT_EQ(prompts.script.messageTexts(), std::vector<std::string>{"Registry open error."});
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_EQ(store.value(kTempFileNameValue).text, kStored);
}

TEST_F(SettingsSheetTest, SettingsThatCannotBeOpenedAfterOk) {
    store.setString(kTempFileNameValue, kStored);
    prompts.script.answerNextFolder("/data");
    whenSheetShown([&](CSettingsSheet* sheet) {
        click(sheet, "browseFolderButton");
        // The path was read without trouble and the store fails only now, so the message must come
        // from opening it again for OK.
        store.setOpenFails(true);
        click(sheet, "settingsOk");
    });
    EXPECT_FALSE(run());
    EXPECT_EQ(prompts.script.messageTexts(), std::vector<std::string>{"Registry open error."});
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_EQ(store.value(kTempFileNameValue).text, kStored);
}

}  // namespace
}  // namespace kvx
