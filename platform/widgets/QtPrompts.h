#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/Prompts.h"

class QFileDialog;
class QLineEdit;

namespace kvx {

class NotificationDispatcher;

// The prompt layer with real Qt dialogs (QMessageBox, QFileDialog, QColorDialog,
// QPrintDialog).
// A call from a worker thread is handed to the user-interface thread through the
// dispatcher's invokeBlocking() and blocks until it is answered; because the
// user-interface thread serves such calls while it waits for a worker
// (waitServing), the two cannot deadlock.
class QtPrompts final : public Prompts {
public:
    // `dispatcher` is owned by the user-interface thread; `parent` (may be null)
    // becomes the parent of every dialog. `defaultCaption` titles message boxes
    // that come without a caption of their own.
    QtPrompts(NotificationDispatcher& dispatcher, QWidget* parent, QString defaultCaption);

    PromptAnswer message(std::string_view text, MessageIcon icon = MessageIcon::None,
                         MessageButtons buttons = MessageButtons::Ok, std::string_view caption = {}) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
    std::optional<PrintTarget> choosePrintTarget(std::string_view documentName) override;

    void setParent(QWidget* parent) { mParent = parent; }

    // "Name (*.a) |*.a|All Files (*.*) |*.*||" -> "Name (*.a);;All Files (*.*)".
    static QString qtFilter(std::string_view windowsFilter);
    // Message texts come with "\r\n" line breaks.
    static QString messageText(std::string_view text);

private:
    PromptAnswer showMessage(std::string_view text, MessageIcon icon, MessageButtons buttons,
                             std::string_view caption);
    std::optional<std::string> showFileDialog(const FileDialogRequest& request);
    static QLineEdit* addNoteField(QFileDialog& dialog, const std::string& text);
    std::optional<std::string> showFolderDialog(std::string_view title, std::string_view initialFolder);
    std::optional<std::uint32_t> showColourDialog(std::uint32_t initial);
    std::optional<PrintTarget> showPrintDialog(std::string_view documentName);

    NotificationDispatcher& mDispatcher;
    QPointer<QWidget> mParent;
    QString mDefaultCaption;
};

}  // namespace kvx
