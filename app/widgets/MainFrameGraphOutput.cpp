/*
 * Takes the graph pane's picture out of the window as an image file, a PDF or a printed page. Each
 * route starts from paneImage(), a grab of the pane's widget. headerLine() goes with it as the
 * title of an SVG or PDF, as the print job's name and as the text above the picture on a page; a
 * PNG carries the picture alone. The two save commands share saveAs(), which asks for a path and
 * hands it to the writer, while PDF and printer share paintPage().
 */
#include "app/widgets/MainFrameGraphOutput.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <QSvgGenerator>

#include "acquisition/SampleStore.h"
#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "graph/GraphModel.h"
#include "graph/TimeBaseTable.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/Cp1250.h"
#include "platform/Prompts.h"

namespace kvx {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

MainFrameGraphOutput::MainFrameGraphOutput(CMainFrame& frame, Prompts& prompts) : mFrame(frame), mPrompts(prompts) {}

QImage MainFrameGraphOutput::paneImage() const { return mFrame.graphWnd()->grab().toImage(); }

QString MainFrameGraphOutput::headerLine() const {
    SampleStore& store = mFrame.sampleStore();
    const std::string& file = store.openedFileName();
    const bool shown = store.isFileShown() && !file.empty();
    const QFileInfo info(fromUtf8(file));
    // A shown file is dated by its last change on disk, data in memory by the present time.
    const QDateTime when = shown ? info.lastModified() : QDateTime::currentDateTime();
    const GraphViewState& view = mFrame.graphModel().view();
    QStringList channels;
    // The store's count bounds the loop, so view channels beyond it are not named even if they are
    // marked visible.
    for (int k = 0; k < store.channelCount(); ++k) {
        const ChannelView& channel = view.channels[static_cast<std::size_t>(k)];
        // Channel names are held as code page 1250 bytes and must become UTF-8 before QString
        // reads them, or accented letters would come out wrong.
        if (channel.isVisible()) channels << fromUtf8(cp1250ToUtf8(channel.shortNameText()));
    }
    const std::string_view timeBase = kTimeBaseTable[static_cast<std::size_t>(view.timeBaseIndex())].text();
    return QStringLiteral("%1   %2   %3   %4")
        .arg(shown ? info.fileName() : QStringLiteral("Memória"))
        .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .arg(QString::fromUtf8(timeBase.data(), static_cast<qsizetype>(timeBase.size())).trimmed())
        .arg(channels.join(QStringLiteral(", ")));
}

bool MainFrameGraphOutput::saveImage(const std::string& path) const {
    const QImage image = paneImage();
    const QString name = fromUtf8(path);
    // The path's ending decides, not the filter picked in the dialog: "run.SVG" gives an SVG, and
    // every other ending gets PNG data, since the format is named here.
    if (!name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) return image.save(name, "PNG");
    // The pane draws into images, so the SVG holds the picture at its full resolution.
    QSvgGenerator svg;
    svg.setFileName(name);
    // Logical size, not image pixels: at a pixel ratio of 2 an 800 x 600 pane gives a 1600 x 1200
    // image, drawn below into 800 x 600 units.
    const QSize logical = mFrame.graphWnd()->size();
    svg.setSize(logical);
    svg.setViewBox(QRect(QPoint(0, 0), logical));
    svg.setTitle(headerLine());
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.drawImage(QRect(QPoint(0, 0), logical), image);
    return painter.end();
}

void MainFrameGraphOutput::paintPage(QPagedPaintDevice& device) const {
    // Turned before the painter starts, as the viewport read below must be the landscape one. This
    // also overrides an orientation chosen in the print dialog.
    device.setPageOrientation(QPageLayout::Landscape);
    const QImage image = paneImage();
    QPainter painter(&device);
    const QRect page = painter.viewport();
    QFont font = painter.font();
    // Set in points, so the header has the same height on paper at any resolution; the line height
    // below is then in device units.
    font.setPointSizeF(10);
    painter.setFont(font);
    const int line = painter.fontMetrics().height();
    painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     headerLine());
    // The header takes one line and a blank one follows. With a line of 50 on a 3000 x 1300 page,
    // the room starts at 100 and is 3000 x 1200; a 1600 x 800 image grows 1.5 times to 2400 x 1200
    // and sits at the left.
    const QRect room(page.left(), page.top() + 2 * line, page.width(), page.height() - 2 * line);
    const QSize fitted = image.size().scaled(room.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(room.topLeft(), fitted), image);
}

bool MainFrameGraphOutput::savePdf(const std::string& path) const {
    QPdfWriter pdf(fromUtf8(path));
    pdf.setTitle(headerLine());
    pdf.setCreator(QStringLiteral("KVX-4100 Data Logger"));
    // Must come before paintPage(), which measures in units of this resolution: 10 points are
    // about 42 of them.
    pdf.setResolution(300);
    paintPage(pdf);
    return QFileInfo(fromUtf8(path)).size() > 0;
}

void MainFrameGraphOutput::saveImageCommand() {
    saveAs("Kép mentése", "png", "PNG kép (*.png) |*.png|SVG kép (*.svg) |*.svg||",
           [this](const std::string& path) { return saveImage(path); });
}

void MainFrameGraphOutput::savePdfCommand() {
    saveAs("PDF-be mentés", "pdf", "PDF dokumentum (*.pdf) |*.pdf||",
           [this](const std::string& path) { return savePdf(path); });
}

void MainFrameGraphOutput::saveAs(std::string_view title, std::string_view suffix, std::string_view filter,
                                  const std::function<bool(const std::string&)>& write) const {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = title;
    request.defaultSuffix = suffix;
    request.filter = filter;
    const std::optional<std::string> path = mPrompts.chooseFile(request);
    // A cancelled dialog ends the command quietly; only a failed write is reported.
    if (!path || path->empty()) return;
    if (!write(*path)) mPrompts.message(kGraphSaveFailedMessage, MessageIcon::Error);
}

void MainFrameGraphOutput::printCommand() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(headerLine());
    QPrintDialog dialog(&printer, &mFrame);
    dialog.setWindowTitle(QStringLiteral("Nyomtatás"));
    if (dialog.exec() != QDialog::Accepted) return;
    paintPage(printer);
}

// The handlers reach mGraphOutput through the frame when a command runs, so it must exist by then,
// not yet at this call.
void CMainFrame::installGraphOutputCommands() {
    setCommandHandler(cmd::kSaveImage, [this] { mGraphOutput->saveImageCommand(); }, commandRuleOf(cmd::kSaveImage));
    setCommandHandler(cmd::kPrint, [this] { mGraphOutput->printCommand(); }, commandRuleOf(cmd::kPrint));
    setCommandHandler(cmd::kSavePdf, [this] { mGraphOutput->savePdfCommand(); }, commandRuleOf(cmd::kSavePdf));
}

}  // namespace kvx
