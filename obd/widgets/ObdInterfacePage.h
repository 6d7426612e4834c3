#pragma once

#include "obd/widgets/CPageObdInterface.h"
#include "recording/widgets/SettingsPage.h"

namespace kvx {

// The "OBD interfész" page as a page of the settings sheet: the stored
// choice shown when the sheet opens, stored after OK.
class ObdInterfacePage final : public SettingsPage {
public:
    explicit ObdInterfacePage(CPageObdInterface::PortLister lister = [] { return listSerialPorts(); })
        : mLister(std::move(lister)) {}

    QWidget* makeWidget(QWidget* parent) override;
    QString caption() const override { return CPageObdInterface::caption(); }
    void load(SettingsStore& store) override;
    bool store(SettingsStore& store) override;

    // While the sheet is open.
    CPageObdInterface* page() const { return mPage; }

private:
    CPageObdInterface::PortLister mLister;
    CPageObdInterface* mPage = nullptr;
};

}  // namespace kvx
