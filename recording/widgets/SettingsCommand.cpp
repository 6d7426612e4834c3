/*
 * Fills the settings sheet, runs it, and after OK lets the further pages store their values before
 * the path is stored.
 */
#include "recording/widgets/SettingsCommand.h"

#include "recording/TempFileSetting.h"
#include "recording/widgets/CPageGeneralSettings.h"
#include "recording/widgets/CSettingsSheet.h"
#include "recording/widgets/SettingsPage.h"

#include <QTabWidget>

namespace kvx {

bool runSettingsCommand(QWidget* parent, SettingsStore& store, Prompts& prompts, const std::string& home,
                        std::initializer_list<SettingsPage*> pages) {
    CSettingsSheet sheet(prompts, parent);
    sheet.generalPage()->setPath(QString::fromStdString(tempFileNameForSettingsPage(store, prompts, home)));
    for (SettingsPage* page : pages) {
        // The widget is made before load(), so a page can put the loaded values straight into its
        // fields.
        sheet.tabs()->addTab(page->makeWidget(sheet.tabs()), page->caption());
        page->load(store);
    }
    if (sheet.exec() != QDialog::Accepted) return false;
    // A page's failure is dropped: the result speaks for the path alone, and the pages may have
    // stored values even when it is false.
    for (SettingsPage* page : pages) (void)page->store(store);
    return storeTempFileName(store, prompts, sheet.generalPage()->path().toStdString(), home);
}

}  // namespace kvx
