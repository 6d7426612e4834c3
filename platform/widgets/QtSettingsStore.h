#pragma once

#include <QString>

#include "platform/SettingsStore.h"

namespace kvx {

// The program's settings in an INI file read and written through QSettings.
class QtSettingsStore final : public SettingsStore {
public:
    // The file at the user's standard configuration location for the
    // organisation "KVX4100" (for example ~/.config/KVX4100.ini).
    QtSettingsStore();
    // Another INI file.
    explicit QtSettingsStore(QString iniFile);

    // Null when the file cannot be read or cannot be written (its folder is
    // created here when missing).
    std::unique_ptr<SettingsKey> open() override;

    const QString& fileName() const { return mFile; }

private:
    QString mFile;
};

}  // namespace kvx
