#include "tools/ConsolePrompts.h"

#include <cstdio>
#include <string>

namespace kvx::cli {

PromptAnswer ConsolePrompts::message(std::string_view text, MessageIcon, MessageButtons buttons, std::string_view) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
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
    mLostPipe.compare_exchange_strong(none, static_cast<int>(pipe));
}

}  // namespace kvx::cli
