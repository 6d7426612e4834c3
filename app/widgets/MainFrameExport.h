#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/widgets/ExportChoice.h"
#include "export/BackgroundExport.h"

namespace kvx {

class CMainFrame;
class Prompts;

// Shown when an export of the window fails; the reason follows on its own line.
inline constexpr std::string_view kExportFailedMessage = "Az exportálás nem sikerült.";

// "Exportálás…" of the Fájl menu: the shown recording, whole, as on the screen
// or between the cursors, as CSV (plain or for Excel) or a sigrok session
// (with the graph's math channel as a column when it is on and chosen), through the export of
// `kvx4100-cli` (exportRecording) on a thread of its own, with a progress
// dialog whose Cancel leaves no file behind. User-interface thread only.
class MainFrameExport {
public:
    MainFrameExport(CMainFrame& frame, Prompts& prompts);
    ~MainFrameExport();

    // The command: the dialog, the file name, then the export.
    void exportCommand();
    // After the dialog: asks for the file name, then exports. True: written.
    bool exportAs(const ExportChoice& choice);
    // The shown recording's request for `choice` into `output`; none when the
    // span is empty (the cursors on one column).
    std::optional<cli::ExportRequest> requestFor(const ExportChoice& choice, std::string output) const;
    // Runs `request` over the shown file with the progress dialog; a failure
    // is reported. True: written.
    bool run(const cli::ExportRequest& request);
    bool running() const { return mRunning; }

private:
    CMainFrame& mFrame;
    Prompts& mPrompts;
    std::unique_ptr<cli::BackgroundExport> mJob;
    bool mRunning = false;
};

}  // namespace kvx
