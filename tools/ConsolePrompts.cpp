/*
 * Stands in for the core's message boxes on a terminal and records worker events as flags. A box
 * enters through message, which flattens its text to one line, then either passes it to ask for a
 * typed answer or prints it and returns a fixed one. Both routes take mMutex for their output.
 */
#include "tools/ConsolePrompts.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace kvx::cli {

namespace {

// Trailing whitespace is dropped first, so the "\r" of a CRLF line does no harm: "Yes\r" becomes
// "yes". Leading blanks stay, and " yes" counts as No.
bool isYes(std::string answer) {
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) answer.pop_back();
    for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "i" || answer == "igen" || answer == "y" || answer == "yes";
}

bool isQuestion(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo ||
           buttons == MessageButtons::YesNoCancel;
}

}  // namespace

PromptAnswer ConsolePrompts::ask(const std::string& question) {
    std::lock_guard lock(mMutex);
    std::fprintf(stderr, "kvx4100-cli: %s [i/N] ", question.c_str());
    std::fflush(stderr);
    std::string answer;
    // Kept as int, because a char could not tell EOF from the byte 0xFF.
    int c = std::fgetc(mAnswers);
    for (; c != EOF && c != '\n'; c = std::fgetc(mAnswers)) answer += static_cast<char>(c);
    // A typed answer ended its line on the terminal; a piped one or none did not.
    if (c == EOF || ::isatty(::fileno(mAnswers)) != 1) std::fputc('\n', stderr);
    return isYes(answer) ? PromptAnswer::Yes : PromptAnswer::No;
}

PromptAnswer ConsolePrompts::message(std::string_view text, MessageIcon, MessageButtons buttons, std::string_view) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    // ask takes the mutex itself, and std::mutex is not recursive, so it must not be held here.
    if (mAnswers != nullptr && isQuestion(buttons)) return ask(line);
    {
        std::lock_guard lock(mMutex);
        std::fprintf(stderr, "\nkvx4100-cli: %s\n", line.c_str());
    }
    switch (buttons) {
        case MessageButtons::Ok: return PromptAnswer::Ok;
        case MessageButtons::OkCancel:
        case MessageButtons::OpenDiscardCancel: return PromptAnswer::Cancel;
        default: return PromptAnswer::No;
    }
}

void RecordingEvents::connectionLost(LinkPipe pipe) {
    int none = 0;
    // The exchange succeeds only while the flag is still 0, so the first pipe reported is kept.
    mLostPipe.compare_exchange_strong(none, static_cast<int>(pipe));
}

}  // namespace kvx::cli
