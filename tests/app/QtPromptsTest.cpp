/*
 * Runs real Qt message, file and colour dialogs without a user and checks what QtPrompts puts in
 * them and what it returns. A test arms whenModal first and then makes the prompt call, which
 * blocks in the dialog's nested event loop; there the armed timer finds the dialog, reads or edits
 * it and closes it. Where the prompt comes from a worker thread, the test thread has to stay in
 * waitServing, since the dialog is run through the fixture's dispatcher. The last test checks the
 * text conversions alone, with no dialog.
 */
#include "platform/widgets/QtPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/Event.h"
#include "platform/NotificationDispatcher.h"
#include "platform/widgets/QtDispatcher.h"

namespace kvx {
namespace {

// Waits (on the user-interface thread, inside the dialog's own event loop) for a
// modal dialog of type T and hands it to `act`.
template <typename T>
void whenModal(std::function<void(T*)> act) {
    // On the heap because whenModal returns before the dialog exists; the timer lives on in the
    // event loop until its handler finds a match.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null both when no modal widget is up and when it is of another type, so
        // polling simply goes on at the next tick.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so an event loop entered by act cannot trigger it a second
            // time. deleteLater rather than delete, because this lambda and its captured act
            // belong to the running timer's connection.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

class QtPromptsTest : public ::testing::Test {
protected:
    // Declared before prompts, which is built from its dispatcher and must be destroyed first.
    QtDispatcher sink;
    QtPrompts prompts{sink.dispatcher(), nullptr, QStringLiteral("KVX-4100 Data Logger")};
};

TEST_F(QtPromptsTest, WorkerPromptIsAnsweredWhileTheWindowThreadWaitsForIt) {
    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons shownButtons;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        shownButtons = box->standardButtons();
        // The click ends the box's event loop, which lets the blocked worker return with No.
        box->button(QMessageBox::No)->click();
    });

    Event finished(true, false);
    PromptAnswer answer = PromptAnswer::Ok;
    std::thread worker([&] {
        answer = prompts.message("Üzemmód váltás esetén az adatok elvesznek.\r\nKívánja menteni az adatokat?",
                                 MessageIcon::Question, MessageButtons::YesNoCancel);
        finished.set();
    });
    // As in a disconnect: the window thread waits for the worker and serves its calls meanwhile.
    EXPECT_TRUE(sink.dispatcher().waitServing(finished, 10000));
    // Joined before answer is read, so the worker's write is complete and the stack variables it
    // captured are no longer in use.
    worker.join();
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_EQ(shownText, QStringLiteral("Üzemmód váltás esetén az adatok elvesznek.\nKívánja menteni az adatokat?"));
    EXPECT_EQ(shownTitle, QStringLiteral("KVX-4100 Data Logger"));
    EXPECT_EQ(shownIcon, QMessageBox::Question);
    EXPECT_EQ(shownButtons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST_F(QtPromptsTest, AnswersMapToTheButtonSets) {
    struct Case {
        MessageButtons buttons;
        QMessageBox::StandardButton click;  // NoButton: closed with Escape
        PromptAnswer answer;
    };
    // Open and Discard come back as Yes and No, so a caller handles that set like YesNoCancel.
    // Closing without a button counts as Cancel in the sets listed here with NoButton.
    const Case cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, PromptAnswer::Ok},
        {MessageButtons::OkCancel, QMessageBox::Cancel, PromptAnswer::Cancel},
        {MessageButtons::OkCancel, QMessageBox::NoButton, PromptAnswer::Cancel},
        {MessageButtons::YesNo, QMessageBox::Yes, PromptAnswer::Yes},
        {MessageButtons::YesNoCancel, QMessageBox::NoButton, PromptAnswer::Cancel},
        {MessageButtons::OpenDiscardCancel, QMessageBox::Open, PromptAnswer::Yes},
        {MessageButtons::OpenDiscardCancel, QMessageBox::Discard, PromptAnswer::No},
        {MessageButtons::OpenDiscardCancel, QMessageBox::Cancel, PromptAnswer::Cancel},
        {MessageButtons::OpenDiscardCancel, QMessageBox::NoButton, PromptAnswer::Cancel},
    };
    for (const Case& c : cases) {
        whenModal<QMessageBox>([&](QMessageBox* box) {
            if (c.click == QMessageBox::NoButton) {
                box->reject();
            } else {
                box->button(c.click)->click();
            }
        });
        // Called on the window thread itself, so no worker or waitServing is needed. The call
        // returns after the box is closed, which keeps the by-reference capture of c valid.
        EXPECT_EQ(prompts.message("Kérdés", MessageIcon::None, c.buttons, "Saját cím"), c.answer);
    }
}

TEST_F(QtPromptsTest, SaveDialogUsesTheFilterAndSuffix) {
    const QString folder = QDir::tempPath();
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("VNdat"));
        // Chosen without an extension on purpose: the result checked below ends in .VNdat, which
        // the default suffix supplies.
        dialog->selectFile(folder + QStringLiteral("/kvx_prompt_test"));
        // QFileDialog::accept is protected; through the QDialog base the same virtual is public
        // and still reaches the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Mentés";
    request.initialPath = folder.toStdString();
    request.defaultSuffix = "VNdat";
    request.filter = "Vendral files (*.VNdat) |*.VNdat|All Files (*.*) |*.*||";
    std::optional<std::string> chosen;
    std::atomic<bool> answered{false};
    std::thread worker([&] {
        chosen = prompts.chooseFile(request);
        // Set after chosen is assigned, so the wait below cannot end before the result is there.
        answered = true;
    });
    sink.dispatcher().waitServing([&] { return answered.load(); });
    worker.join();
    // Each label and pattern pair of the request becomes one name filter. The label already shows
    // its pattern, so it is not added again, and the space before the bar is dropped.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Vendral files (*.VNdat)"), QStringLiteral("All Files (*.*)")}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (folder + QStringLiteral("/kvx_prompt_test.VNdat")).toStdString());

    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    request.mode = FileDialogRequest::Mode::Open;
    EXPECT_FALSE(prompts.chooseFile(request));
}

// A save dialog that offers a note shows the note it is given and gives back what was typed.
TEST_F(QtPromptsTest, SaveDialogTakesANote) {
    const QString folder = QDir::tempPath();
    QString shown;
    QString caption;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("note"));
        ASSERT_NE(field, nullptr);
        shown = field->text();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Megjegyzés:")) caption = label->text();
        field->setText(QStringLiteral("Indítómotor, 100 mV/A"));
        dialog->selectFile(folder + QStringLiteral("/kvx_prompt_note"));
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string note = "régi megjegyzés";
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.initialPath = folder.toStdString();
    // The note goes both ways through this pointer: its text fills the field, and the edited text
    // is written back on accept. The string must therefore outlive the call.
    request.note = &note;
    EXPECT_TRUE(prompts.chooseFile(request));
    EXPECT_EQ(shown, QStringLiteral("régi megjegyzés"));
    EXPECT_EQ(caption, QStringLiteral("Megjegyzés:"));
    EXPECT_EQ(note, "Indítómotor, 100 mV/A");
}

TEST_F(QtPromptsTest, ColourChooserSpeaksRedGreenBlueWords) {
    QColor initial;
    whenModal<QColorDialog>([&](QColorDialog* dialog) {
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    // Red sits in the lowest byte, so 0x0000FF opens the dialog on pure red (255, 0, 0).
    const auto chosen = prompts.chooseColour(0x0000FF);
    EXPECT_EQ(initial, QColor(255, 0, 0));
    ASSERT_TRUE(chosen);
    // 10 + 5120 + 1966080 = 1971210, or 0x1E140A: blue 1E, green 14, red 0A.
    EXPECT_EQ(*chosen, 10u + 256u * 20u + 65536u * 30u);

    whenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(prompts.chooseColour(0));
}

TEST(QtPromptsFormat, FilterAndLineBreaks) {
    EXPECT_EQ(QtPrompts::qtFilter("Vendral files (*.VNdat) |*.VNdat|All Files (*.*) |*.*||"),
              QStringLiteral("Vendral files (*.VNdat);;All Files (*.*)"));
    // A label that lacks its pattern gets it appended in brackets, with the semicolons between
    // patterns turned into the spaces Qt expects.
    EXPECT_EQ(QtPrompts::qtFilter("Texts|*.txt;*.csv||"), QStringLiteral("Texts (*.txt *.csv)"));
    EXPECT_EQ(QtPrompts::qtFilter(""), QString());
    EXPECT_EQ(QtPrompts::messageText("Fájl művelet hiba!\r\nMegtelt a lemez!"),
              QStringLiteral("Fájl művelet hiba!\nMegtelt a lemez!"));
}

}  // namespace
}  // namespace kvx
