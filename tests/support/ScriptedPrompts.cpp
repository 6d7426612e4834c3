/*
 * Each prompt call locks the one mutex, appends what it was asked to a shared history, then takes
 * the oldest entry from the queue for its own kind of prompt, so it returns at once instead of
 * waiting for a user. A test queues answers with the answerNext methods before the code under test
 * asks. The queues are independent: order matters within a kind, not between kinds. The readers
 * return copies, which stay usable while another thread goes on prompting.
 */
#include "support/ScriptedPrompts.h"

#include <utility>

namespace kvx {
namespace {

PromptAnswer firstButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return PromptAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return PromptAnswer::Yes;
    case MessageButtons::YesNoDefaultNo: return PromptAnswer::No;  // the default button
    case MessageButtons::OpenDiscardCancel: return PromptAnswer::Cancel;  // the default button
    }
    // Reached only by a value that matches no case above. Without a default label, a compiler that
    // checks switches can point out a button set added later.
    return PromptAnswer::Ok;
}

// Call with mMutex held. A queued nullopt is an answer of its own, not a gap: with {nullopt, "a"}
// in the file queue, the first call is cancelled, the second returns "a", and the third finds the
// queue empty and gets the fallback.
template <typename T, typename Fallback>
T takeOr(std::deque<T>& queue, Fallback fallback) {
    if (queue.empty()) return fallback;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
}

}  // namespace

// The caption is not recorded, so a test can't check it through shown().
PromptAnswer ScriptedPrompts::message(std::string_view text, MessageIcon icon, MessageButtons buttons,
                                      std::string_view) {
    std::lock_guard lock(mMutex);
    mShown.push_back({Shown::Kind::Message, std::string(text), icon, buttons, {}, std::nullopt});
    return takeOr(mMessageAnswers, firstButton(buttons));
}

std::optional<std::string> ScriptedPrompts::chooseFile(const FileDialogRequest& request) {
    std::lock_guard lock(mMutex);
    // The note's text is copied now because a scripted note may overwrite the caller's string
    // below.
    mShown.push_back({Shown::Kind::File, request.title, MessageIcon::None, MessageButtons::Ok, request,
                      request.note != nullptr ? std::optional<std::string>(*request.note) : std::nullopt});
    std::optional<std::string> answer = takeOr(mFileAnswers, std::optional<std::string>{});
    // A note is typed only into a dialog that offers one and answers with a file.
    if (request.note != nullptr && answer && !mNoteAnswers.empty()) {
        *request.note = mNoteAnswers.front();
        // A cancelled dialog leaves its note queued: with files {nullopt, "a"} and one note, the
        // note is written on the second call.
        mNoteAnswers.pop_front();
    }
    return answer;
}

std::optional<std::string> ScriptedPrompts::chooseFolder(std::string_view title, std::string_view) {
    std::lock_guard lock(mMutex);
    mShown.push_back({Shown::Kind::Folder, std::string(title), MessageIcon::None, MessageButtons::Ok, {}, std::nullopt});
    return takeOr(mFolderAnswers, std::optional<std::string>{});
}

std::optional<std::uint32_t> ScriptedPrompts::chooseColour(std::uint32_t) {
    std::lock_guard lock(mMutex);
    mShown.push_back({Shown::Kind::Colour, {}, MessageIcon::None, MessageButtons::Ok, {}, std::nullopt});
    return takeOr(mColourAnswers, std::optional<std::uint32_t>{});
}

std::optional<PrintTarget> ScriptedPrompts::choosePrintTarget(std::string_view documentName) {
    std::lock_guard lock(mMutex);
    mShown.push_back({Shown::Kind::Print, std::string(documentName), MessageIcon::None, MessageButtons::Ok, {}, std::nullopt});
    return takeOr(mPrintAnswers, std::optional<PrintTarget>{});
}

void ScriptedPrompts::answerNextMessage(PromptAnswer answer) {
    std::lock_guard lock(mMutex);
    mMessageAnswers.push_back(answer);
}
void ScriptedPrompts::answerNextFile(std::optional<std::string> path) {
    std::lock_guard lock(mMutex);
    mFileAnswers.push_back(std::move(path));
}
void ScriptedPrompts::answerNextNote(std::string note) {
    std::lock_guard lock(mMutex);
    mNoteAnswers.push_back(std::move(note));
}
void ScriptedPrompts::answerNextFolder(std::optional<std::string> path) {
    std::lock_guard lock(mMutex);
    mFolderAnswers.push_back(std::move(path));
}
void ScriptedPrompts::answerNextColour(std::optional<std::uint32_t> colour) {
    std::lock_guard lock(mMutex);
    mColourAnswers.push_back(colour);
}

void ScriptedPrompts::answerNextPrint(std::optional<PrintTarget> target) {
    std::lock_guard lock(mMutex);
    mPrintAnswers.push_back(std::move(target));
}

std::vector<ScriptedPrompts::Shown> ScriptedPrompts::shown() const {
    std::lock_guard lock(mMutex);
    return mShown;
}

std::vector<std::string> ScriptedPrompts::messageTexts() const {
    std::lock_guard lock(mMutex);
    std::vector<std::string> texts;
    for (const auto& s : mShown)
        if (s.kind == Shown::Kind::Message) texts.push_back(s.text);
    return texts;
}

// Unused answers go along with the history, so the next prompt of each kind falls back to its
// default.
void ScriptedPrompts::clear() {
    std::lock_guard lock(mMutex);
    mShown.clear();
    mMessageAnswers.clear();
    mFileAnswers.clear();
    mNoteAnswers.clear();
    mFolderAnswers.clear();
    mColourAnswers.clear();
    mPrintAnswers.clear();
}

}  // namespace kvx
