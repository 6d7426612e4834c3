/*
 * Checks the settings store, which keeps string values in an INI file, and how the path of the
 * temporary recording is stored there. A store is made for a file, open gives a key or nothing,
 * and reads and writes go through that key. A read tells a missing value, a string and a value of
 * another type apart. The user's configuration folder is redirected for the whole program, and the
 * other tests use a file in a temporary folder of their own.
 */
#include "platform/widgets/QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "support/ScriptedPrompts.h"
#include "recording/TempFilePath.h"
#include "recording/TempFileSetting.h"

namespace kvx {
namespace {

// The user's configuration folder of this test program is a temporary one,
// set before anything asks QSettings for the user's location (which it keeps).
class ConfigHome final : public ::testing::Environment {
public:
    // Runs before the first test of the program, which is early enough because no QSettings object
    // is made during static initialisation here.
    void SetUp() override {
        mDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(mDir->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir->path()));
    }
    // Deletes the folder after the last test rather than at program exit.
    void TearDown() override { mDir.reset(); }
    static QString path() { return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")); }

private:
    std::unique_ptr<QTemporaryDir> mDir;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it is not deleted here.
[[maybe_unused]] auto* const gConfigHome = ::testing::AddGlobalTestEnvironment(new ConfigHome);

class QtSettingsStoreTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The folder "sub" does not exist at first, so opening the store has to create it; the failure
    // tests put a plain file in its place.
    QString file() const { return dir.filePath(QStringLiteral("sub/KVX4100.ini")); }

    QTemporaryDir dir;
};

TEST_F(QtSettingsStoreTest, LivesAtTheUsersConfigurationLocation) {
    const QtSettingsStore store;
    const QString expected = ConfigHome::path() + QStringLiteral("/KVX4100.ini");
    EXPECT_EQ(store.fileName(), expected);
    // Qt's own idea of the configuration folder must agree, which shows that the redirected
    // location is really in use.
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/KVX4100.ini"),
              expected);
}

TEST_F(QtSettingsStoreTest, StringsSurviveReopening) {
    // The first key goes out of scope before the file is looked for and opened again.
    QtSettingsStore store(file());
    {
        const auto key = store.open();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->read("TempFileName").kind, SettingsValue::Kind::Missing);
        EXPECT_TRUE(key->writeString("TempFileName", "/home/ü/KVX4100 REC/KVXTemp.VNdat"));
    }
    EXPECT_TRUE(QFile::exists(file()));
    const auto key = store.open();
    ASSERT_TRUE(key);
    const SettingsValue value = key->read("TempFileName");
    EXPECT_EQ(value.kind, SettingsValue::Kind::String);
    EXPECT_EQ(value.text, "/home/ü/KVX4100 REC/KVXTemp.VNdat");
    // An empty string is a stored value: it reads back as String with empty text, not as Missing.
    EXPECT_TRUE(key->writeString("TempFileName", ""));
    EXPECT_EQ(key->read("TempFileName").kind, SettingsValue::Kind::String);
    EXPECT_EQ(key->read("TempFileName").text, "");
}

TEST_F(QtSettingsStoreTest, ValuesOfOtherTypesAreNotStrings) {
    // These values keep their type because QSettings objects on the same file share its values in
    // memory within one process. That is why the number 5 is of another type here, although it
    // would be a string if read from the file's text.
    const struct {
        const char* name;
        QVariant written;
    } cases[] = {
        {"list", QStringList{QStringLiteral("/a"), QStringLiteral("/b")}},
        {"binary", QByteArray("\x01\x02", 2)},
        {"rectangle", QRect(1, 2, 3, 4)},
        {"number", 5},
    };
    QtSettingsStore store(file());
    for (const auto& c : cases) {
        {
            // Closed before the store opens, so the value is set by then.
            QSettings byHand(file(), QSettings::IniFormat);
            byHand.setValue(QStringLiteral("TempFileName"), c.written);
        }
        const auto key = store.open();
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->read("TempFileName").kind, SettingsValue::Kind::Other) << c.name;
    }
}

TEST_F(QtSettingsStoreTest, ValuesEditedInTheFile) {
    const struct {
        const char* name;
        const char* line;
        SettingsValue::Kind kind;
        const char* text;
    } cases[] = {
        {"path", "TempFileName=/data/KVXTemp.VNdat", SettingsValue::Kind::String, "/data/KVXTemp.VNdat"},
        // The file keeps no types: a number is its text.
        {"number", "TempFileName=5", SettingsValue::Kind::String, "5"},
        {"list", "TempFileName=/a, /b", SettingsValue::Kind::Other, ""},
        {"binary", "TempFileName=@ByteArray(ab)", SettingsValue::Kind::Other, ""},
        {"other name", "TempFile=/data/KVXTemp.VNdat", SettingsValue::Kind::Missing, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A file of its own for each case: QSettings keeps a file's values once read.
        const QString name = dir.filePath(QStringLiteral("edited%1.ini").arg(++n));
        QFile edited(name);
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
        // QSettings keeps keys without a group under [General], which is where the store looks.
        edited.write(QByteArray("[General]\n") + c.line + "\n");
        edited.close();
        QtSettingsStore store(name);
        const auto key = store.open();
        ASSERT_TRUE(key) << c.name;
        const SettingsValue value = key->read("TempFileName");
        EXPECT_EQ(value.kind, c.kind) << c.name;
        EXPECT_EQ(value.text, c.text) << c.name;
    }
}

TEST_F(QtSettingsStoreTest, FileThatCannotBeMadeDoesNotOpen) {
    QFile blocker(dir.filePath(QStringLiteral("sub")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    QtSettingsStore store(file());
    EXPECT_FALSE(store.open());
}

TEST_F(QtSettingsStoreTest, WriteThatCannotReachTheDiskFails) {
    QtSettingsStore store(file());
    // The key is opened while the folder is still fine, so the failure comes from the write and
    // not from open.
    const auto key = store.open();
    ASSERT_TRUE(key);
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("sub"))).removeRecursively());
    QFile blocker(dir.filePath(QStringLiteral("sub")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The value could still be held in memory, so the write has to push it to disk and check the
    // outcome before it reports success.
    EXPECT_FALSE(key->writeString("TempFileName", "/data/KVXTemp.VNdat"));
}

TEST_F(QtSettingsStoreTest, FirstRecordingStoresTheDefaultInTheFile) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QtSettingsStore store(file());
    // No answer is queued, as the default path is expected to be usable without asking.
    ScriptedPrompts prompts;
    const std::string expected = defaultTempFilePath(home.path().toStdString());
    // With nothing stored yet, the default path under the given home is returned, its folder is
    // created and the path is saved for the next time.
    EXPECT_EQ(resolveTempFileName(store, prompts, home.path().toStdString(), ""), expected);
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("KVX4100 REC"))).exists());
    // Reads the value through plain QSettings, so the key name and its place in the file are
    // checked apart from the store's own read.
    QSettings check(file(), QSettings::IniFormat);
    EXPECT_EQ(check.value(QStringLiteral("TempFileName")).toString().toStdString(), expected);
}

}  // namespace
}  // namespace kvx
