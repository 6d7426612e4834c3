// The kvx4100 program: parses the command line, shows the main window.
#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "app/LaunchBackend.h"
#include "app/LaunchOptions.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameFiles.h"
#include "ui/widgets/QtTranslation.h"

int main(int argc, char** argv) {
    // Checked before Qt starts, so a wrong option is reported even without a display.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const kvx::LaunchParse parsed = kvx::parseLaunchOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "kvx4100: %s\n%s", parsed.error.c_str(), kvx::launchUsage("kvx4100").c_str());
        return 2;
    }
    if (parsed.helpWanted) {
        std::fputs(kvx::launchUsage("kvx4100").c_str(), stdout);
        return 0;
    }

    // A scenario file that cannot be used ends the program before any window opens.
    kvx::LaunchBackend launch = kvx::makeLaunchBackend(parsed.options);
    if (!launch.ok()) {
        std::fprintf(stderr, "kvx4100: %s\n", launch.error.c_str());
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KVX4100"));
    QApplication::setApplicationName(QStringLiteral("KVX4100"));
    kvx::installQtTranslation(app);

    kvx::FrameServices services;
    services.backend = std::move(launch.backend);
    kvx::CMainFrame frame(parsed.options, std::move(services));
    // Without a window manager nothing maximises the window, so it starts at the screen's size.
    if (const QScreen* screen = frame.screen()) frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    frame.files().offerUnfinishedRecordingAtStart();
    return app.exec();
}
