#pragma once

#include <QString>

class QWidget;

namespace kvx {

class SettingsStore;

// A further page of the "Beállítások" sheet, given by a part of the program
// the sheet knows nothing of (the OBD interface): it reads its values from the
// store when the sheet opens and stores them after OK.
class SettingsPage {
public:
    virtual ~SettingsPage() = default;
    // The page's widget, made with `parent` (the sheet's tabs) as its parent.
    virtual QWidget* makeWidget(QWidget* parent) = 0;
    virtual QString caption() const = 0;
    virtual void load(SettingsStore& store) = 0;
    // False when the values could not be stored.
    virtual bool store(SettingsStore& store) = 0;
};

}  // namespace kvx
