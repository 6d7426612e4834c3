#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace kvx {

class CPageGeneralSettings;
class Prompts;

// The modal "Beállítások" sheet: the general page as its only tab, OK and
// Cancel (no Apply, no Help). OK takes the page's fields into its members.
class CSettingsSheet final : public QDialog {
    Q_OBJECT

public:
    explicit CSettingsSheet(Prompts& prompts, QWidget* parent = nullptr);

    CPageGeneralSettings* generalPage() const { return mGeneral; }
    QTabWidget* tabs() const { return mTabs; }
    QPushButton* okButton() const { return mOk; }
    QPushButton* cancelButton() const { return mCancel; }

    void accept() override;

private:
    QTabWidget* mTabs = nullptr;
    CPageGeneralSettings* mGeneral = nullptr;
    QPushButton* mOk = nullptr;
    QPushButton* mCancel = nullptr;
};

}  // namespace kvx
