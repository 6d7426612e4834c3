/*
 * Runs the sheet from reading the path to storing it, one modal pass per call.
 */
#include "recording/widgets/SettingsCommand.h"

#include "recording/TempFileSetting.h"
#include "recording/widgets/CPageGeneralSettings.h"
#include "recording/widgets/CSettingsSheet.h"

namespace kvx {

bool runSettingsCommand(QWidget* parent, SettingsStore& store, Prompts& prompts, const std::string& home) {
    CSettingsSheet sheet(prompts, parent);
    // Must precede exec(): showing the page copies this path into the field, which OK reads back.
    sheet.generalPage()->setPath(QString::fromStdString(tempFileNameForSettingsPage(store, prompts, home)));
    if (sheet.exec() != QDialog::Accepted) return false;
    return storeTempFileName(store, prompts, sheet.generalPage()->path().toStdString(), home);
}

}  // namespace kvx
