#pragma once

#include <QDialog>

#include <cstdint>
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
class Prompts;
class SettingsStore;
struct ReferenceTrace;

// "Referencia": the reference library and the references shown under the
// traces. The list holds the library's references (name, channel, length); a
// checked one is shown, at most four at once. "Képernyő felvétele" takes the
// chosen channel of the screen shown under the name typed, adds it to the
// library and shows it; "Átnevezés" gives the selected one the name typed;
// "Törlés" removes it from the library (and from the graph). "Felvételből..."
// takes the chosen channel of a saved recording (chosen through Prompts,
// not opened in the window) over a screen's width at the time base shown,
// from the start typed, as the screen would show it. Which are shown
// is kept in the settings after every change (graph/ShownReferences.h).
class CReferenceDlg final : public QDialog {
    Q_OBJECT

public:
    // `settings` null: what is shown is not kept; `prompts` null: no recording is chosen.
    CReferenceDlg(CGraphWnd& graph, ReferenceLibrary library, SettingsStore* settings = nullptr,
                  Prompts* prompts = nullptr, QWidget* parent = nullptr);
    // The library's folder in the settings folder: "KVX4100/references" in the user's configuration location.
    static std::filesystem::path libraryFolder();

    // The actions of the buttons (the tests call them too); false with the reason in the note line.
    bool takeScreen(int channel, const QString& name);
    // A recording file chosen through Prompts; a file that gives no reference
    // is told through Prompts and changes nothing.
    bool takeFromRecording(int channel, std::uint64_t startUs, const QString& name);
    bool renameSelected(const QString& name);
    bool removeSelected();
    // Shows or hides the library's `file` under the traces.
    bool setShown(const std::string& file, bool shown);

    QListWidget& list() { return *mList; }
    QString note() const;

private:
    void reload();
    // Names `trace`, adds it to the library and shows it.
    bool keepAndShow(ReferenceTrace trace, int channel, const QString& name);
    // The graph shows other references: drawn again, and kept.
    void shownChanged();
    void onItemChanged(QListWidgetItem* item);
    std::string selectedFile() const;

    CGraphWnd& mGraph;
    ReferenceLibrary mLibrary;
    SettingsStore* mSettings;
    Prompts* mPrompts;
    std::vector<ReferenceLibrary::Entry> mEntries;
    QListWidget* mList = nullptr;
    QLineEdit* mName = nullptr;
    QComboBox* mChannel = nullptr;
    QLineEdit* mStart = nullptr;
    QLabel* mNote = nullptr;
    bool mReloading = false;
};

}  // namespace kvx
