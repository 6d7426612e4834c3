#pragma once

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

#include "graph/ReferenceLibrary.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kvx {

class CGraphWnd;
class SettingsStore;

// "Referencia": the reference library and the references shown under the
// traces. The list holds the library's references (name, channel, length); a
// checked one is shown, at most four at once. "Képernyő felvétele" takes the
// chosen channel of the screen shown under the name typed, adds it to the
// library and shows it; "Átnevezés" gives the selected one the name typed;
// "Törlés" removes it from the library (and from the graph). Which are shown
// is kept in the settings after every change (graph/ShownReferences.h).
class CReferenceDlg final : public QDialog {
    Q_OBJECT

public:
    // `settings` null: what is shown is not kept.
    CReferenceDlg(CGraphWnd& graph, ReferenceLibrary library, SettingsStore* settings = nullptr,
                  QWidget* parent = nullptr);
    // The library's folder in the settings folder: "KVX4100/references" in the user's configuration location.
    static std::filesystem::path libraryFolder();

    // The actions of the buttons (the tests call them too); false with the reason in the note line.
    bool takeScreen(int channel, const QString& name);
    bool renameSelected(const QString& name);
    bool removeSelected();
    // Shows or hides the library's `file` under the traces.
    bool setShown(const std::string& file, bool shown);

    QListWidget& list() { return *mList; }
    QString note() const;

private:
    void reload();
    // The graph shows other references: drawn again, and kept.
    void shownChanged();
    void onItemChanged(QListWidgetItem* item);
    std::string selectedFile() const;

    CGraphWnd& mGraph;
    ReferenceLibrary mLibrary;
    SettingsStore* mSettings;
    std::vector<ReferenceLibrary::Entry> mEntries;
    QListWidget* mList = nullptr;
    QLineEdit* mName = nullptr;
    QComboBox* mChannel = nullptr;
    QLabel* mNote = nullptr;
    bool mReloading = false;
};

}  // namespace kvx
