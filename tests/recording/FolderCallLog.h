/*
 * Stands in for the user's answers in tests of folder choosing. Every call goes on to the scripted
 * prompts, which hold the answers a test has queued; folder requests are noted on the way, so a
 * test can check what the chooser was given.
 */
#pragma once

#include <string>
#include <vector>

#include "support/ScriptedPrompts.h"

namespace kvx {

// Scripted prompts that also keep each folder chooser's initial folder.
class FolderCallLog final : public Prompts {
public:
    struct FolderCall {
        std::string title;
        std::string initialFolder;
    };

    ScriptedPrompts script;
    std::vector<FolderCall> folderCalls;

    PromptAnswer message(std::string_view text, MessageIcon icon, MessageButtons buttons,
                         std::string_view caption) override {
        return script.message(text, icon, buttons, caption);
    }
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override {
        return script.chooseFile(request);
    }
    std::optional<std::string> chooseFolder(std::string_view title, std::string_view initialFolder) override {
        // Copied into strings because the views may not outlive the call, and noted before the
        // script answers, so a cancelled chooser is logged too.
        folderCalls.push_back({std::string(title), std::string(initialFolder)});
        return script.chooseFolder(title, initialFolder);
    }
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override { return script.chooseColour(initial); }
};

}  // namespace kvx
