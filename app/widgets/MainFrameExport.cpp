/*
 * Exports the shown recording from the window. The dialog's choice and a chosen file name become
 * an export request, which a background job carries out while a nested event loop polls it and
 * keeps the progress dialog alive. The job exists only while run is executing, and its result is
 * read before it is dropped. Times are worked out in microseconds and handed over in seconds.
 */
#include "app/widgets/MainFrameExport.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/ExportDialog.h"
#include "app/widgets/MainFrameFiles.h"
#include "export/ExportColumns.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/Prompts.h"

namespace kvx {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressPollMs = 50;

double seconds(std::uint64_t micros) { return static_cast<double>(micros) / 1e6; }

}  // namespace

MainFrameExport::MainFrameExport(CMainFrame& frame, Prompts& prompts) : mFrame(frame), mPrompts(prompts) {}

MainFrameExport::~MainFrameExport() = default;

void MainFrameExport::exportCommand() {
    const bool mathOffered = cli::mathExportable(static_cast<std::uint32_t>(mFrame.sampleStore().channelCount()),
                                                 mFrame.graphModel().mathChannel());
    ExportDialog dialog(mFrame.controller().context().cursorsShown, mathOffered, &mFrame);
    if (dialog.exec() != QDialog::Accepted) return;
    (void)exportAs(dialog.choice());
}

bool MainFrameExport::exportAs(const ExportChoice& choice) {
    const bool csv = choice.format == cli::ExportFormat::csv;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Exportálás";
    request.initialPath = cli::exportPathFor(mFrame.sampleStore().openedFileName(), choice.format);
    request.defaultSuffix = csv ? "csv" : "sr";
    request.filter = csv ? "CSV (*.csv) |*.csv||" : "sigrok munkamenet (*.sr) |*.sr||";
    const std::optional<std::string> output = mPrompts.chooseFile(request);
    // A cancelled file dialog or an empty name ends the command without a message.
    if (!output || output->empty()) return false;
    const std::optional<cli::ExportRequest> exportRequest = requestFor(choice, *output);
    if (!exportRequest) {
        mPrompts.message(std::string(kExportFailedMessage) + "\r\nA két kurzor között nincs minta.", MessageIcon::Error);
        return false;
    }
    return run(*exportRequest);
}

// A whole-file request leaves both time limits unset. The other spans set both.
std::optional<cli::ExportRequest> MainFrameExport::requestFor(const ExportChoice& choice, std::string output) const {
    cli::ExportRequest request;
    request.input = mFrame.sampleStore().openedFileName();
    request.format = choice.format;
    request.csvDialect = choice.csvDialect;
    request.output = std::move(output);
    if (choice.math) request.math = mFrame.graphModel().mathChannel();
    if (choice.span == ExportSpan::wholeFile) return request;

    // The plot spans ten divisions around the position shown at its centre.
    const GraphViewState& view = mFrame.graphModel().view();
    const std::uint64_t screen = 10 * std::uint64_t{view.usPerDivision()};
    const std::uint64_t centre = view.timeTrack.position();
    // The position is unsigned, so near the start the subtraction would wrap; the left edge stops
    // at 0 instead. With 1000 µs per division the screen is 10000 µs: centre 20000 gives 15000 to
    // 25000, centre 3000 gives 0 to 10000.
    const std::uint64_t left = centre > screen / 2 ? centre - screen / 2 : 0;
    std::uint64_t from = left;
    std::uint64_t to = left + screen;
    if (choice.span == ExportSpan::betweenCursors) {
        // At least 1, as the width is the divisor below.
        const int width = std::max(1, static_cast<int>(mFrame.graphWnd()->layout().plotWidth()));
        // Turns a plot column into a time, multiplying first to keep the precision. With left
        // 15000, screen 10000 and width 500, column 100 gives 17000. Columns left of the plot
        // count as 0.
        const auto at = [&](int x) { return left + static_cast<std::uint64_t>(std::max(0, x)) * screen / width; };
        // The cursors may stand in either order, so the smaller column gives the start.
        from = at(std::min(view.cursorAX, view.cursorBX));
        to = at(std::max(view.cursorAX, view.cursorBX));
        // Different columns can also round to one time: with a 10 µs screen over 500 columns,
        // columns 100 and 120 both fall 2 µs after the left edge.
        if (to <= from) return std::nullopt;
    }
    request.fromSeconds = seconds(from);
    request.toSeconds = seconds(to);
    return request;
}

bool MainFrameExport::run(const cli::ExportRequest& request) {
    mJob = std::make_unique<cli::BackgroundExport>();
    mRunning = true;
    mJob->start(mFrame.files().recordingFiles().shownFile(), request.input, request);

    QProgressDialog dialog(QStringLiteral("Exportálás…"), QStringLiteral("Mégse"), 0, kProgressSteps, &mFrame);
    dialog.setObjectName(QStringLiteral("exportProgress"));
    dialog.setWindowTitle(QStringLiteral("Exportálás"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(300);
    // With the automatic reset and close on, reaching the last step would end the dialog before
    // the job reports that it finished.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Cancel only asks the job to stop. The loop goes on until the job has finished, so the
        // job is not dropped while it still works.
        if (dialog.wasCanceled()) mJob->cancel();
        dialog.setValue(static_cast<int>(mJob->progress() * kProgressSteps));
        if (mJob->finished()) loop.quit();
    });
    poll.start(kProgressPollMs);
    // A job already finished needs no loop, which would otherwise wait for the first poll.
    if (!mJob->finished()) loop.exec();
    poll.stop();
    mRunning = false;
    dialog.close();

    const bool written = mJob->succeeded();
    // A failure without an error text shows no message and is told only by the return value.
    if (!written && !mJob->error().empty())
        mPrompts.message(std::string(kExportFailedMessage) + "\r\n" + mJob->error(), MessageIcon::Error);
    mJob.reset();
    return written;
}

void CMainFrame::installExportCommand() {
    setCommandHandler(cmd::kExport, [this] { mExport->exportCommand(); }, commandRuleOf(cmd::kExport));
}

}  // namespace kvx
