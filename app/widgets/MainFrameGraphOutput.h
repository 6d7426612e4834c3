#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QPagedPaintDevice;
class QPainter;

namespace kvx {

class CMainFrame;
class Prompts;

// Shown when the picture or the PDF cannot be written.
inline constexpr std::string_view kGraphSaveFailedMessage = "A fájl mentése nem sikerült.";

// The graph pane as it is shown, out of the window: "Kép mentése…" (PNG at the
// screen's own resolution, or SVG), "Nyomtatás…" and "PDF-be mentés" (a page
// with a header line: file, date, time base, channels, then the picture).
// User-interface thread only.
class MainFrameGraphOutput {
public:
    MainFrameGraphOutput(CMainFrame& frame, Prompts& prompts);

    // The commands: each asks for its file (or the printer) first.
    void saveImageCommand();
    void printCommand();
    void savePdfCommand();

    // The pane as shown, at the device pixel ratio of its screen.
    QImage paneImage() const;
    // "run.VNdat  2027-01-01 12:00  10 ms/div  CH1, CH2": the shown file (or
    // the memory's data), its date, the time base and the visible channels.
    QString headerLine() const;
    // Writes the picture: PNG, or SVG when `path` ends in ".svg".
    bool saveImage(const std::string& path) const;
    bool savePdf(const std::string& path) const;
    // The header line and the picture on one page of `device`.
    void paintPage(QPagedPaintDevice& device) const;

private:
    // The save dialog for `suffix`, then `write` into the chosen file; a failure is reported.
    void saveAs(std::string_view title, std::string_view suffix, std::string_view filter,
                const std::function<bool(const std::string&)>& write) const;

    CMainFrame& mFrame;
    Prompts& mPrompts;
};

}  // namespace kvx
