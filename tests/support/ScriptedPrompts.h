#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/Prompts.h"

namespace kvx {

// A Prompts that records every call and answers from a script, for tests.
// Without a scripted answer a message box answers Ok (or the first button of
// its set, or the default button where the set names one) and every chooser
// and the print dialog are cancelled.
class ScriptedPrompts final : public Prompts {
public:
    struct Shown {
        enum class Kind { Message, File, Folder, Colour, Print };
        Kind kind;
        std::string text;  // message text, dialog title or the printed document's name
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
        FileDialogRequest file;  // for Kind::File (its note pointer is not to be followed later)
        std::optional<std::string> noteShown;  // the note field's text as the dialog opened, when it had one
    };

    PromptAnswer message(std::string_view text, MessageIcon icon, MessageButtons buttons,
                         std::string_view caption) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
    std::optional<PrintTarget> choosePrintTarget(std::string_view documentName) override;

    void answerNextMessage(PromptAnswer answer);
    void answerNextFile(std::optional<std::string> path);
    // The note a file dialog that offers one gives back with the next answered file.
    void answerNextNote(std::string note);
    void answerNextFolder(std::optional<std::string> path);
    void answerNextColour(std::optional<std::uint32_t> colour);
    void answerNextPrint(std::optional<PrintTarget> target);

    std::vector<Shown> shown() const;
    std::vector<std::string> messageTexts() const;
    void clear();

private:
    mutable std::mutex mMutex;  // guards everything below
    std::vector<Shown> mShown;
    std::deque<PromptAnswer> mMessageAnswers;
    std::deque<std::optional<std::string>> mFileAnswers;
    std::deque<std::string> mNoteAnswers;
    std::deque<std::optional<std::string>> mFolderAnswers;
    std::deque<std::optional<std::uint32_t>> mColourAnswers;
    std::deque<std::optional<PrintTarget>> mPrintAnswers;
};

}  // namespace kvx
