#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/RecentFiles.h"

class QMenu;
class QMimeData;

namespace kvx {

class CMainFrame;
class FileCommands;
struct LaunchOptions;
class Prompts;
class SettingsStore;

// Told when more recordings arrive at once (on the command line, in one drop)
// than the window shows; the names of those not opened follow, one a line.
inline constexpr std::string_view kOneFileAtATimeMessage = "Egyszerre csak egy fájl nyitható meg.\r\nNem nyílt meg:";

// The ways a recording reaches the window besides the Open dialog: the file
// named on the command line, a file dropped on the window and the Fájl menu's
// "Legutóbbi fájlok". Each opens it as the Open command does, with its checks
// and messages, and only while Open is allowed. User-interface thread only.
class MainFrameOpening {
public:
    MainFrameOpening(CMainFrame& frame, FileCommands& files, Prompts& prompts, SettingsStore& settings);

    // Once the window runs: the recording named on the command line, and the
    // message about further ones.
    void openLaunchFiles(const LaunchOptions& options);
    // Opens the first of `paths`; the others are refused with
    // kOneFileAtATimeMessage. False when nothing was opened.
    bool openFirstOf(const std::vector<std::string>& paths);

    // Drag and drop onto the window: acceptable are local files while Open is allowed.
    bool acceptsDrop(const QMimeData& data) const;
    // Opens the dropped file after the drop has ended, so that a message box
    // does not hold the program the file came from.
    void drop(const QMimeData& data);

    // Every file the window shows passes here (the title change), so that it
    // heads the recent files.
    void fileShown(std::string_view path);
    RecentFiles& recentFiles() { return mRecent; }
    // The "Legutóbbi fájlok" submenu, filled each time it opens.
    void attachMenu(QMenu* menu);

private:
    bool open(const std::string& path);
    void openRecent(const std::string& path);
    void fillMenu();

    CMainFrame& mFrame;
    FileCommands& mFiles;
    Prompts& mPrompts;
    RecentFiles mRecent;
    QMenu* mMenu = nullptr;
};

}  // namespace kvx
