/*
 * Shows message boxes and file, folder, colour and print dialogs for callers on other threads.
 * Each public prompt passes a function to the dispatcher's invokeBlocking(), and the matching show
 * method in it builds a modal dialog on the stack, runs it and turns the outcome into plain
 * values. A cancelled file, folder, colour or print dialog comes back as an empty optional, while
 * a message box always yields an answer. Texts cross this boundary as UTF-8.
 */
#include "platform/widgets/QtPrompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>

#include "platform/NotificationDispatcher.h"
#include "platform/widgets/FileDialogColumns.h"

namespace kvx {

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QtPrompts::QtPrompts(NotificationDispatcher& dispatcher, QWidget* parent, QString defaultCaption)
    : mDispatcher(dispatcher), mParent(parent), mDefaultCaption(std::move(defaultCaption)) {}

// Turns CRLF line ends into the single newline used in Qt texts; a lone carriage return stays.
QString QtPrompts::messageText(std::string_view text) {
    QString s = fromUtf8(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// Turns name and pattern pairs separated by bars into Qt's filter list: "Text|*.txt;*.csv|All|*.*"
// becomes "Text (*.txt *.csv);;All (*.*)".
QString QtPrompts::qtFilter(std::string_view windowsFilter) {
    const QStringList parts = fromUtf8(windowsFilter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs; a last name without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        // The first pair with an empty half ends the list, so pairs after it are ignored.
        if (name.isEmpty() || patterns.isEmpty()) break;
        QString pattern = patterns;
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Built after semicolons became spaces, so a name ending in "(*.a;*.b)" does not match and
        // gets the suffix added as well.
        const QString suffix = QStringLiteral("(") + pattern + QStringLiteral(")");
        // Qt takes the patterns from the last parenthesis; names that already end with them keep their text.
        filters << (name.endsWith(suffix) ? name : name + QLatin1Char(' ') + suffix);
    }
    return filters.join(QStringLiteral(";;"));
}

PromptAnswer QtPrompts::message(std::string_view text, MessageIcon icon, MessageButtons buttons,
                                std::string_view caption) {
    PromptAnswer answer = PromptAnswer::Cancel;
    // The function writes into this stack frame by reference, which relies on invokeBlocking()
    // returning only once it has run. The other prompts depend on the same rule.
    mDispatcher.invokeBlocking([&] { answer = showMessage(text, icon, buttons, caption); });
    return answer;
}

std::optional<std::string> QtPrompts::chooseFile(const FileDialogRequest& request) {
    std::optional<std::string> result;
    mDispatcher.invokeBlocking([&] { result = showFileDialog(request); });
    return result;
}

std::optional<std::string> QtPrompts::chooseFolder(std::string_view title, std::string_view initialFolder) {
    std::optional<std::string> result;
    mDispatcher.invokeBlocking([&] { result = showFolderDialog(title, initialFolder); });
    return result;
}

std::optional<std::uint32_t> QtPrompts::chooseColour(std::uint32_t initial) {
    std::optional<std::uint32_t> result;
    mDispatcher.invokeBlocking([&] { result = showColourDialog(initial); });
    return result;
}

std::optional<PrintTarget> QtPrompts::choosePrintTarget(std::string_view documentName) {
    std::optional<PrintTarget> result;
    mDispatcher.invokeBlocking([&] { result = showPrintDialog(documentName); });
    return result;
}

PromptAnswer QtPrompts::showMessage(std::string_view text, MessageIcon icon, MessageButtons buttons,
                                    std::string_view caption) {
    QMessageBox box(qtIcon(icon), caption.empty() ? mDefaultCaption : fromUtf8(caption), messageText(text),
                    QMessageBox::NoButton, mParent.data());
    switch (buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::YesNoDefaultNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Enter on an untouched box picks No, so agreeing takes a deliberate choice.
            box.setDefaultButton(QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MessageButtons::OpenDiscardCancel:
            box.setStandardButtons(QMessageBox::Open | QMessageBox::Discard | QMessageBox::Cancel);
            // Enter neither opens nor discards here.
            box.setDefaultButton(QMessageBox::Cancel);
            break;
    }
    box.exec();
    // Open and Discard share the answers Yes and No, so callers handle them like a yes/no
    // question. Cancel, and a box closed with no clicked button, leave the switch and are settled
    // by the button set below.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok: return PromptAnswer::Ok;
        case QMessageBox::Yes:
        case QMessageBox::Open: return PromptAnswer::Yes;
        case QMessageBox::No:
        case QMessageBox::Discard: return PromptAnswer::No;
        default: break;
    }
    // Closed without a button: Ok boxes count as acknowledged, the others as cancelled.
    return buttons == MessageButtons::Ok ? PromptAnswer::Ok
           : buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo ? PromptAnswer::No
                                              : PromptAnswer::Cancel;
}

std::optional<std::string> QtPrompts::showFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(mParent.data(), fromUtf8(request.title), fromUtf8(request.initialPath),
                       qtFilter(request.filter));
    FileDialogColumns::applyTo(dialog);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening requires one that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.empty()) dialog.setDefaultSuffix(fromUtf8(request.defaultSuffix));
    // Null when the caller wants no note or the field could not be placed; the dialog then works
    // without it and the caller's note is left alone.
    QLineEdit* note = request.note != nullptr ? addNoteField(dialog, *request.note) : nullptr;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Written back only after acceptance, so cancelling keeps the caller's text.
    if (note != nullptr) *request.note = note->text().toStdString();
    return dialog.selectedFiles().front().toStdString();
}

// The note field goes under the dialog's own rows, so Qt's dialog (not the
// desktop's) is the one shown.
QLineEdit* QtPrompts::addNoteField(QFileDialog& dialog, const std::string& text) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The field needs Qt's grid layout; with any other layout nothing is added.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr) return nullptr;
    // The row count is the index of the first row below the existing ones, taken before the label
    // adds a row.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Megjegyzés:"), &dialog), row, 0);
    // Owned by the dialog, so the returned pointer is valid only while the dialog lives.
    auto* note = new QLineEdit(fromUtf8(text), &dialog);
    note->setObjectName(QStringLiteral("note"));
    // Spans the columns right of the label: with three columns it covers two, and it never covers
    // fewer than one.
    grid->addWidget(note, row, 1, 1, std::max(1, grid->columnCount() - 1));
    return note;
}

std::optional<std::string> QtPrompts::showFolderDialog(std::string_view title, std::string_view initialFolder) {
    QFileDialog dialog(mParent.data(), fromUtf8(title), fromUtf8(initialFolder));
    FileDialogColumns::applyTo(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    // Hides files, leaving just folders to choose from; Qt honours this option only in Directory
    // mode.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::uint32_t> QtPrompts::showColourDialog(std::uint32_t initial) {
    // Red sits in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128, blue 255.
    // The top byte is ignored here and comes back as zero.
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    QColorDialog dialog(start, mParent.data());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor c = dialog.selectedColor();
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// Prints nothing itself: the printer object only carries the dialog's settings, which are copied
// into the result before it is destroyed.
std::optional<PrintTarget> QtPrompts::showPrintDialog(std::string_view documentName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(fromUtf8(documentName));
    QPrintDialog dialog(&printer, mParent.data());
    dialog.setWindowTitle(QStringLiteral("Nyomtatás"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    PrintTarget target;
    target.copies = printer.copyCount();
    // Exactly one destination is filled in: the file path when the user chose PDF output,
    // otherwise the printer's name.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        target.pdfPath = printer.outputFileName().toStdString();
    } else {
        target.printerName = printer.printerName().toStdString();
    }
    return target;
}

}  // namespace kvx
