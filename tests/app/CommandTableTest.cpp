/*
 * Checks that the command table and the main menu describe the same set of commands, and that the
 * texts and the window title come out as expected. The ids gathered from the table are compared
 * with those gathered from the menus, so an entry missing on either side fails.
 */
#include "app/CommandTable.h"

#include <gtest/gtest.h>

#include <set>

namespace kvx {
namespace {

TEST(CommandTable, EveryMenuItemHasExactlyOneEntry) {
    std::set<CommandId> seen;
    for (const CommandInfo& info : commandTable()) {
        // insert reports false in second when the id is already in the set, which is how a
        // repeated entry is caught.
        EXPECT_TRUE(seen.insert(info.id).second) << "duplicate " << info.id;
        EXPECT_FALSE(info.menuText.empty()) << info.id;
        EXPECT_FALSE(info.prompt.empty()) << info.id;
        EXPECT_FALSE(info.toolTip.empty()) << info.id;
    }
    std::set<CommandId> inMenu;
    for (const MenuDefinition& menu : mainMenu()) {
        for (CommandId id : menu.items) {
            // These two ids stand for places in a menu, not for commands, so they are left out of
            // both the lookup and the duplicate check.
            if (id == kSeparator || id == kRecentFilesMenu) continue;
            EXPECT_NE(findCommand(id), nullptr) << id;
            EXPECT_TRUE(inMenu.insert(id).second) << "twice in the menu: " << id;
        }
    }
    EXPECT_EQ(inMenu, seen);
    EXPECT_EQ(findCommand(12345), nullptr);
}

TEST(CommandTable, PromptsAndToolTipsAreTheTwoHalvesOfTheString) {
    struct Case {
        CommandId id;
        std::string_view prompt, toolTip;
    };
    const Case cases[] = {
        {cmd::kNewMeasurement, "Összes adat törlése és új mérés indítása", "Új mérés"},
        {cmd::kDisconnect, "Kapcsolat bontása az interfésszel.", "Kapcsolat bontása"},
        {cmd::kObdInterface, "OBD Interfész kezelése", "OBD Interfész kezelése."},
        {cmd::kStartPicture, "Bejelentkező képernyő", "Bejelentkező képernyő megjelenítése."},
        {cmd::kDots, "Pontok összekötése be/ki", "A mintákat összekötő vonalak be/ki kapcsolása."},
        {cmd::kToolbar, "Az eszköztár megjelenítése vagy elrejtése", "Eszköztár be/ki"},
        {cmd::kFirmwareVersion, "Interfész program verziójának lekérdezése", "Interfész program verzió"},
    };
    for (const Case& c : cases) {
        const CommandInfo* info = findCommand(c.id);
        // An assertion that ends the test is needed here, because the next lines dereference the
        // pointer.
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->prompt, c.prompt) << c.id;
        EXPECT_EQ(info->toolTip, c.toolTip) << c.id;
    }
}

TEST(CommandTable, WindowTitle) {
    EXPECT_EQ(windowTitle("1.2.2.19"), "KVX-4100 Data Logger v1.2.2.19");
    EXPECT_EQ(windowTitle("1.2.2.19", "/home/u/a.VNdat"), "KVX-4100 Data Logger v1.2.2.19 - /home/u/a.VNdat");
    // An empty version still leaves the "v" at the end of the title.
    EXPECT_EQ(windowTitle(""), "KVX-4100 Data Logger v");
}

}  // namespace
}  // namespace kvx
