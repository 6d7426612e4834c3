#pragma once

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Prompts.h"
#include "platform/WorkerEvents.h"

namespace kvx::cli {

// Message boxes of the core as lines on stderr; choosers are cancelled.
// Questions get the answer that changes nothing (No, Cancel), unless the
// prompts were given the console to ask on: then a Yes/No question is put on
// stderr and the answer read as one line ("i", "igen", "y" or "yes" for Yes, in
// any case; anything else, an empty line and the end of input for No).
class ConsolePrompts final : public Prompts {
public:
    ConsolePrompts() = default;
    explicit ConsolePrompts(std::FILE* answers) : mAnswers(answers) {}

    PromptAnswer message(std::string_view text, MessageIcon icon, MessageButtons buttons,
                         std::string_view caption) override;
    std::optional<std::string> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseFolder(std::string_view, std::string_view) override { return std::nullopt; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }

private:
    PromptAnswer ask(const std::string& question);

    std::FILE* mAnswers = nullptr;
    std::mutex mMutex;  // guards stderr between threads, so lines do not mix
};

// The worker events a recording without a window cares about, as flags the
// command's loop reads.
class RecordingEvents final : public WorkerEvents {
public:
    void connectionLost(LinkPipe pipe) override;
    void recordWriteFailed(std::uint32_t cause) override { mWriteCause.store(cause); }

    bool lost() const { return mLostPipe.load() != 0; }
    LinkPipe lostPipe() const { return static_cast<LinkPipe>(mLostPipe.load()); }

private:
    std::atomic<int> mLostPipe{0};
    std::atomic<std::uint32_t> mWriteCause{0};
};

}  // namespace kvx::cli
