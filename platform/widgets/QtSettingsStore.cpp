/*
 * Stores named string settings in an INI file. The store itself keeps just the path; open() builds
 * a key with a QSettings object of its own on that path, and reading and writing go through the
 * key.
 */
#include "platform/widgets/QtSettingsStore.h"

#include <QMetaType>
#include <QSettings>
#include <QVariant>

namespace kvx {

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

class QtSettingsKey final : public SettingsKey {
public:
    explicit QtSettingsKey(const QString& file) : mSettings(file, QSettings::IniFormat) {}

    // status() covers access errors and malformed content, isWritable() a file that can be read
    // but not changed.
    bool usable() const { return mSettings.status() == QSettings::NoError && mSettings.isWritable(); }

    SettingsValue read(std::string_view name) const override {
        // A missing name gives an invalid QVariant and so a default SettingsValue. An unquoted 1,2
        // in the file is parsed as a string list and is reported as Other.
        const QVariant value = mSettings.value(fromUtf8(name));
        if (!value.isValid()) return {};
        // An INI file keeps plain numbers as text; lists, binary data and other
        // typed values come back with their own type and are not strings.
        if (value.typeId() != QMetaType::QString) return {SettingsValue::Kind::Other, {}};
        return {SettingsValue::Kind::String, value.toString().toStdString()};
    }

    bool writeString(std::string_view name, std::string_view value) override {
        mSettings.setValue(fromUtf8(name), fromUtf8(value));
        // setValue() alone changes the copy in memory; sync() writes it out, so that the status
        // tested next reflects this write.
        mSettings.sync();
        return mSettings.status() == QSettings::NoError;
    }

private:
    QSettings mSettings;
};

}  // namespace

// The temporary QSettings serves to work out the path and is destroyed once its name is copied.
QtSettingsStore::QtSettingsStore()
    : mFile(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KVX4100")).fileName()) {}

QtSettingsStore::QtSettingsStore(QString iniFile) : mFile(std::move(iniFile)) {}

std::unique_ptr<SettingsKey> QtSettingsStore::open() {
    auto key = std::make_unique<QtSettingsKey>(mFile);
    if (!key->usable()) return nullptr;
    return key;
}

}  // namespace kvx
