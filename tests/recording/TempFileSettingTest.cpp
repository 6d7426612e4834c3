/*
 * Checks how the temporary file's path is read, defaulted and stored, without any window.
 * readTempFileName judges the stored value; resolveTempFileName serves the start of a recording
 * and may store the default and make its folder; tempFileNameForSettingsPage gives the same answer
 * but changes nothing; storeTempFileName writes the path chosen on the page. The settings live in
 * memory, while the default folder is really created on disk below a temporary home directory.
 */
#include "recording/TempFileSetting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

#include "platform/MemorySettingsStore.h"
#include "support/ScriptedPrompts.h"
#include "recording/TempFilePath.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

class TempFileSettingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(homeDir.isValid()); }

    std::string home() const { return homeDir.path().toStdString(); }
    std::string defaultPath() const { return defaultTempFilePath(home()); }
    // A path that does not exist gives false, not an exception, so this can be asked before the
    // folder was ever made.
    bool defaultFolderExists() const { return fs::is_directory(defaultTempFolder(home())); }

    QTemporaryDir homeDir;
    MemorySettingsStore store;
    ScriptedPrompts prompts;
};

TEST_F(TempFileSettingTest, StoredPathIsReadWhenItFitsTheBuffer) {
    const std::string fits(kTempFileNameBufferBytes - 1, 'a');  // with its zero: the whole buffer
    // The stored value's kind and text side by side, not as one SettingsValue:
    // g++ 12 at -O3 sees a table of those nested aggregates as possibly
    // uninitialised strings and warns.
    const struct {
        const char* name;
        SettingsValue::Kind kind;
        std::string text;
        // nullopt means that there is no usable value. An empty string is a usable one and is read
        // back as empty.
        std::optional<std::string> read;
    } cases[] = {
        {"string", SettingsValue::Kind::String, "/data/KVXTemp.VNdat", "/data/KVXTemp.VNdat"},
        {"empty string", SettingsValue::Kind::String, "", ""},
        {"fits", SettingsValue::Kind::String, fits, fits},
        {"one byte too long", SettingsValue::Kind::String, fits + "b", std::nullopt},
        {"not a string", SettingsValue::Kind::Other, "", std::nullopt},
        {"missing", SettingsValue::Kind::Missing, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The rows share one value name, so each row replaces or removes what the row before it
        // left.
        if (c.kind == SettingsValue::Kind::String) store.setString(kTempFileNameValue, c.text);
        if (c.kind == SettingsValue::Kind::Other) store.setOther(kTempFileNameValue);
        if (c.kind == SettingsValue::Kind::Missing) store.remove(kTempFileNameValue);
        const auto key = store.open();
        ASSERT_TRUE(key);
        EXPECT_EQ(readTempFileName(*key), c.read) << c.name;
    }
}

TEST_F(TempFileSettingTest, RecordingStartWithoutAReadablePathStoresTheDefaultAndMakesItsFolder) {
    // One character more than the longest that fits: with its closing zero it needs
    // kTempFileNameBufferBytes + 1 bytes.
    const std::string tooLong(kTempFileNameBufferBytes, 'a');
    for (const char* stored : {"missing", "not a string", "too long"}) {
        // Each round creates the folder again, so it is removed first; otherwise the check at the
        // end of the round would pass on the old one.
        fs::remove_all(defaultTempFolder(home()));
        store.remove(kTempFileNameValue);
        // stored is a plain pointer; the string_view makes this compare the characters and not the
        // addresses.
        if (stored == std::string_view("not a string")) store.setOther(kTempFileNameValue);
        if (stored == std::string_view("too long")) store.setString(kTempFileNameValue, tooLong);

        EXPECT_EQ(resolveTempFileName(store, prompts, home(), ""), defaultPath()) << stored;
        const SettingsValue now = store.value(kTempFileNameValue);
        EXPECT_EQ(now.kind, SettingsValue::Kind::String) << stored;
        EXPECT_EQ(now.text, defaultPath()) << stored;
        EXPECT_TRUE(defaultFolderExists()) << stored;
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(TempFileSettingTest, DefaultFolderThatExistsAlreadyIsFine) {
    ASSERT_TRUE(fs::create_directory(defaultTempFolder(home())));
    const std::string inside = defaultTempFolder(home()) + "/keep";
    // Something inside the folder, to show that an existing folder is left alone and not emptied
    // or made anew.
    ASSERT_TRUE(fs::create_directory(inside));
    EXPECT_EQ(resolveTempFileName(store, prompts, home(), ""), defaultPath());
    EXPECT_TRUE(fs::is_directory(inside));
}

TEST_F(TempFileSettingTest, OnlyOneLevelOfTheDefaultFolderIsMade) {
    // This home does not exist, so making the default folder would take two levels. The folder is
    // not made, yet the path is still returned and stored.
    const std::string missingHome = home() + "/gone";
    EXPECT_EQ(resolveTempFileName(store, prompts, missingHome, ""), defaultTempFilePath(missingHome));
    EXPECT_FALSE(fs::exists(missingHome));
    EXPECT_EQ(store.value(kTempFileNameValue).text, defaultTempFilePath(missingHome));
}

TEST_F(TempFileSettingTest, StoredPathIsUsedAsItIs) {
    store.setString(kTempFileNameValue, "/data/none/KVXTemp.VNdat");
    // The stored path wins over "/old", the one held in memory, and is returned without creating
    // the default folder or writing anything.
    EXPECT_EQ(resolveTempFileName(store, prompts, home(), "/old"), "/data/none/KVXTemp.VNdat");
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_FALSE(defaultFolderExists());
}

TEST_F(TempFileSettingTest, SettingsThatCannotBeOpenedKeepThePathHeldInMemory) {
    store.setOpenFails(true);
    EXPECT_EQ(resolveTempFileName(store, prompts, home(), "/data/KVXTemp.VNdat"), "/data/KVXTemp.VNdat");
    // With no path in memory either, the result is empty: the default is for a store that opens
    // but has no readable path.
    EXPECT_EQ(resolveTempFileName(store, prompts, home(), ""), "");
    // One message for each of the two calls above.
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[0].text, "Registry open error.");
    EXPECT_EQ(prompts.shown()[0].icon, MessageIcon::Error);
    EXPECT_FALSE(defaultFolderExists());
}

TEST_F(TempFileSettingTest, DefaultThatCannotBeStoredIsStillUsed) {
    store.setWriteFails(true);
    // A failed write is not fatal: the default is returned and its folder made, though the store
    // still has no value.
    EXPECT_EQ(resolveTempFileName(store, prompts, home(), ""), defaultPath());
    EXPECT_EQ(store.value(kTempFileNameValue).kind, SettingsValue::Kind::Missing);
    EXPECT_TRUE(defaultFolderExists());
}

TEST_F(TempFileSettingTest, SettingsPageStartsFromTheStoredPathOrTheDefault) {
    store.setString(kTempFileNameValue, "/data/KVXTemp.VNdat");
    EXPECT_EQ(tempFileNameForSettingsPage(store, prompts, home()), "/data/KVXTemp.VNdat");
    store.setOther(kTempFileNameValue);
    // Unlike resolveTempFileName, this gives the default without storing it, so the value stays of
    // the other type until OK.
    EXPECT_EQ(tempFileNameForSettingsPage(store, prompts, home()), defaultPath());
    store.remove(kTempFileNameValue);
    EXPECT_EQ(tempFileNameForSettingsPage(store, prompts, home()), defaultPath());
    // Showing the page changes nothing.
    EXPECT_EQ(store.writeCount(), 0);
    EXPECT_FALSE(defaultFolderExists());

    store.setOpenFails(true);
    // A store that cannot be opened gives an empty path here, not the default, so that the page
    // does not show a path as if it had been read.
    EXPECT_EQ(tempFileNameForSettingsPage(store, prompts, home()), "");
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{"Registry open error."});
}

TEST_F(TempFileSettingTest, StoringFromTheSettingsPage) {
    EXPECT_TRUE(storeTempFileName(store, prompts, "/data/KVXTemp.VNdat", home()));
    EXPECT_EQ(store.value(kTempFileNameValue).text, "/data/KVXTemp.VNdat");
    // The folder is made only along with the default path; for another path nothing is created.
    EXPECT_FALSE(defaultFolderExists());

    // The default goes with its folder, so the next recording can create its file.
    EXPECT_TRUE(storeTempFileName(store, prompts, defaultPath(), home()));
    EXPECT_EQ(store.value(kTempFileNameValue).text, defaultPath());
    EXPECT_TRUE(defaultFolderExists());
    EXPECT_EQ(resolveTempFileName(store, prompts, home(), ""), defaultPath());
    EXPECT_TRUE(prompts.shown().empty());

    // An empty path is refused without a message, and the default stored before it stays.
    EXPECT_FALSE(storeTempFileName(store, prompts, "", home()));
    EXPECT_EQ(store.value(kTempFileNameValue).text, defaultPath());
    store.setWriteFails(true);
    // A failed write is reported by the result alone; only a failed open, tried next, also shows a
    // message.
    EXPECT_FALSE(storeTempFileName(store, prompts, "/x/KVXTemp.VNdat", home()));
    EXPECT_TRUE(prompts.shown().empty());
    store.setOpenFails(true);
    EXPECT_FALSE(storeTempFileName(store, prompts, "/x/KVXTemp.VNdat", home()));
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{"Registry open error."});
    // value() looks into the store directly, so it still answers while opening is set to fail.
    EXPECT_EQ(store.value(kTempFileNameValue).text, defaultPath());
}

}  // namespace
}  // namespace kvx
