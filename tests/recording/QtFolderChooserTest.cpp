/*
 * Runs the folder dialog over the real Qt file dialog instead of scripted answers. doModal does
 * not return until the dialog closes, so each test first arms a timer that acts as the user once
 * the dialog is up, and then calls doModal.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "platform/widgets/QtDispatcher.h"
#include "platform/widgets/QtPrompts.h"
#include "recording/CFolderDialog.h"

namespace kvx {
namespace {

// Polls every 5 ms from inside the dialog's own event loop until the active modal widget is a file
// dialog, then acts on it once. Must be called before the dialog is opened.
void whenFolderDialogShown(std::function<void(QFileDialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopped before acting so it cannot fire again, and deleted later because its own
            // signal is still being handled.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// The settings page's chooser over the real dialog: it opens at the initial
// folder, so accepting at once gives that folder back.
TEST(QtFolderChooser, OpensAtTheInitialFolder) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("KVX4100 REC")));
    const QString initial = base.filePath(QStringLiteral("KVX4100 REC"));

    QtDispatcher sink;
    QtPrompts prompts{sink.dispatcher(), nullptr, QStringLiteral("KVX-4100 Data Logger")};

    QString title, directory;
    bool foldersOnly = false;
    whenFolderDialogShown([&](QFileDialog* dialog) {
        // Read while the dialog is showing and kept in locals, as the dialog is out of reach once
        // doModal has returned.
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        foldersOnly = dialog->fileMode() == QFileDialog::Directory;
        // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    CFolderDialog chooser("Válasszon könyvtárat", initial.toStdString(), prompts);
    EXPECT_EQ(chooser.doModal(), CFolderDialog::kOk);
    EXPECT_EQ(title, QStringLiteral("Válasszon könyvtárat"));
    EXPECT_EQ(directory, initial);
    EXPECT_TRUE(foldersOnly);
    EXPECT_EQ(chooser.resultFolder(), initial.toStdString());

    whenFolderDialogShown([](QFileDialog* dialog) { dialog->reject(); });
    CFolderDialog cancelled("Válasszon könyvtárat", initial.toStdString(), prompts);
    EXPECT_EQ(cancelled.doModal(), CFolderDialog::kCancel);
}

}  // namespace
}  // namespace kvx
