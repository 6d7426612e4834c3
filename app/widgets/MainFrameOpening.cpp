/*
 * Leads recordings from the command line, a drop and the recent files menu to FileCommands. The
 * first two queue openFirstOf() on the event loop; a menu item goes through openRecent(). All of
 * them end in open(), which asks again whether Open is enabled, since that can change between
 * request and run. Shown files come back through fileShown() into the list that fillMenu() turns
 * into items.
 */
#include "app/widgets/MainFrameOpening.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <system_error>

#include "app/CommandIds.h"
#include "app/LaunchOptions.h"
#include "app/widgets/CMainFrame.h"
#include "platform/Prompts.h"
#include "recording/FileCommands.h"

namespace kvx {

namespace {

std::vector<std::string> localFiles(const QMimeData& data) {
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        // Other URLs are passed over, so a drop of web links alone yields an empty list and is not
        // accepted.
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

}  // namespace

MainFrameOpening::MainFrameOpening(CMainFrame& frame, FileCommands& files, Prompts& prompts, SettingsStore& settings)
    : mFrame(frame), mFiles(files), mPrompts(prompts), mRecent(settings) {}

void MainFrameOpening::openLaunchFiles(const LaunchOptions& options) {
    if (options.openPath.empty()) return;
    std::vector<std::string> paths{options.openPath};
    paths.insert(paths.end(), options.refusedPaths.begin(), options.refusedPaths.end());
    // The zero timer runs once the event loop turns. The paths are copied because the options may
    // be gone by then, and with the frame as context the call is dropped if the frame goes first.
    QTimer::singleShot(0, &mFrame, [this, paths] { (void)openFirstOf(paths); });
}

bool MainFrameOpening::openFirstOf(const std::vector<std::string>& paths) {
    if (paths.empty()) return false;
    const bool opened = open(paths.front());
    // Given a, b and c, only a is tried and the message lists b and c, even when a failed to open.
    if (paths.size() > 1) {
        std::string text(kOneFileAtATimeMessage);
        for (std::size_t i = 1; i < paths.size(); ++i) text.append("\r\n").append(paths[i]);
        mPrompts.message(text, MessageIcon::Warning);
    }
    return opened;
}

bool MainFrameOpening::acceptsDrop(const QMimeData& data) const {
    return mFrame.commandEnabled(cmd::kOpen) && !localFiles(data).empty();
}

void MainFrameOpening::drop(const QMimeData& data) {
    if (!acceptsDrop(data)) return;
    // The paths are read now, as the drop's data does not last until the timer fires.
    QTimer::singleShot(0, &mFrame, [this, paths = localFiles(data)] { (void)openFirstOf(paths); });
}

void MainFrameOpening::fileShown(std::string_view path) {
    if (path.empty()) return;
    mRecent.add(path);
    if (mMenu) fillMenu();
}

void MainFrameOpening::attachMenu(QMenu* menu) {
    mMenu = menu;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { fillMenu(); });
    fillMenu();
}

bool MainFrameOpening::open(const std::string& path) {
    if (!mFrame.commandEnabled(cmd::kOpen)) return false;
    const bool opened = mFiles.open(path);
    mFrame.updateCommandStates();
    return opened;
}

void MainFrameOpening::openRecent(const std::string& path) {
    // A file that is gone leaves the list; one that is only locked or damaged
    // now stays in it for another try.
    std::error_code error;
    if (open(path) || std::filesystem::exists(path, error)) return;
    mRecent.remove(path);
    fillMenu();
}

void MainFrameOpening::fillMenu() {
    mMenu->clear();
    const bool allowed = mFrame.commandEnabled(cmd::kOpen);
    int number = 1;
    for (const std::string& path : mRecent.paths()) {
        const QString name = QString::fromStdString(path);
        // "&1 run.VNdat": the number is the item's key; the folder is in the tip.
        QAction* item = mMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QFileInfo(name).fileName()));
        item->setStatusTip(QDir::toNativeSeparators(name));
        item->setEnabled(allowed);
        // The item keeps its own copy of the path, because the list changes while items still
        // exist.
        QObject::connect(item, &QAction::triggered, mMenu, [this, path] { openRecent(path); });
    }
    // A disabled submenu cannot open and so cannot refill itself through aboutToShow; fileShown()
    // fills it directly, which enables it again after the first file.
    mMenu->setEnabled(!mRecent.paths().empty());
}

}  // namespace kvx
