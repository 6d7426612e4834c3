/*
 * Checks the list of recently used files against an in-memory settings store. RecentFiles loads
 * its paths from the store when constructed and writes changes back under numbered values, so a
 * second object on the same store shows what was kept. The tests cover order, repeats, the limit
 * of eight, path clean-up and a store that cannot be opened.
 */
#include "app/RecentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/MemorySettingsStore.h"

namespace kvx {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentFiles, NewestFirstWithoutRepeatsAndOutlivesTheProgram) {
    MemorySettingsStore settings;
    {
        RecentFiles recent(settings);
        EXPECT_TRUE(recent.paths().empty());
        for (int i = 1; i <= 10; ++i) recent.add("/data/run" + std::to_string(i) + ".VNdat");
        recent.add("/data/run5.VNdat");  // shown again: moves to the front
        recent.add("/data/x/../run9.VNdat");
        // Ten adds leave run10 down to run3, as run1 and run2 fall off the end. run5 then moves to
        // the front, and x/../run9 is reduced to run9 and moves ahead of it instead of becoming a
        // ninth entry.
        EXPECT_EQ(recent.paths(), (Paths{"/data/run9.VNdat", "/data/run5.VNdat", "/data/run10.VNdat",
                                         "/data/run8.VNdat", "/data/run7.VNdat", "/data/run6.VNdat",
                                         "/data/run4.VNdat", "/data/run3.VNdat"}));
        recent.remove("/data/run10.VNdat");
    }
    const RecentFiles again(settings);
    EXPECT_EQ(again.paths(), (Paths{"/data/run9.VNdat", "/data/run5.VNdat", "/data/run8.VNdat", "/data/run7.VNdat",
                                    "/data/run6.VNdat", "/data/run4.VNdat", "/data/run3.VNdat"}));
    EXPECT_EQ(settings.value("RecentFile1").text, "/data/run9.VNdat");
    EXPECT_EQ(settings.value("RecentFile8").text, "");  // the freed slot is emptied
}

TEST(RecentFiles, ARelativeNameIsKeptAbsolute) {
    MemorySettingsStore settings;
    RecentFiles recent(settings);
    recent.add("run.VNdat");
    EXPECT_EQ(recent.paths(), Paths{(std::filesystem::current_path() / "run.VNdat").string()});
}

TEST(RecentFiles, SettingsThatCannotBeUsedGiveAnEmptyListAndKeepNothing) {
    MemorySettingsStore settings;
    settings.setString("RecentFile1", "/data/a.VNdat");
    settings.setOther("RecentFile2");  // not a text: skipped
    settings.setString("RecentFile3", "/data/c.VNdat");
    // The unusable second value leaves no gap: the third moves up behind the first.
    EXPECT_EQ(RecentFiles(settings).paths(), (Paths{"/data/a.VNdat", "/data/c.VNdat"}));

    settings.setOpenFails(true);
    RecentFiles recent(settings);
    EXPECT_TRUE(recent.paths().empty());
    recent.add("/data/b.VNdat");  // shown in this run, not stored
    EXPECT_EQ(recent.paths(), Paths{"/data/b.VNdat"});
    settings.setOpenFails(false);
    // Still the old first entry, so the add made while opening failed changed the list in memory
    // alone.
    EXPECT_EQ(settings.value("RecentFile1").text, "/data/a.VNdat");
}

}  // namespace
}  // namespace kvx
