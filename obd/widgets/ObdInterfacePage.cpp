#include "obd/widgets/ObdInterfacePage.h"

namespace kvx {

QWidget* ObdInterfacePage::makeWidget(QWidget* parent) {
    mPage = new CPageObdInterface(parent, mLister);
    QObject::connect(mPage, &QObject::destroyed, [this] { mPage = nullptr; });
    return mPage;
}

void ObdInterfacePage::load(SettingsStore& store) {
    if (mPage) mPage->setSetting(readObdInterfaceSetting(store));
}

bool ObdInterfacePage::store(SettingsStore& store) { return mPage && storeObdInterfaceSetting(store, mPage->setting()); }

}  // namespace kvx
