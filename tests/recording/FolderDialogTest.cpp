/*
 * Checks the folder dialog without a real window: queued answers take the place of the user, and
 * the log shows what the dialog asked for. doModal turns the chooser's answer into a result code,
 * and resultFolder is filled only when that code is kOk. Both the initial folder and the answer
 * are held to kMaxFolderLength.
 */
#include "recording/CFolderDialog.h"

#include <gtest/gtest.h>

#include "FolderCallLog.h"

namespace kvx {
namespace {

TEST(FolderDialog, PassesTitleAndInitialFolderToTheChooser) {
    FolderCallLog prompts;
    prompts.script.answerNextFolder("/data");
    CFolderDialog dialog("Válasszon könyvtárat", "/home/u/KVX4100 REC", prompts);
    EXPECT_EQ(dialog.flags(), CFolderDialog::kFileSystemFoldersOnly);
    EXPECT_EQ(dialog.doModal(), CFolderDialog::kOk);
    EXPECT_EQ(dialog.resultFolder(), "/data");
    ASSERT_EQ(prompts.folderCalls.size(), 1u);
    EXPECT_EQ(prompts.folderCalls[0].title, "Válasszon könyvtárat");
    EXPECT_EQ(prompts.folderCalls[0].initialFolder, "/home/u/KVX4100 REC");
}

TEST(FolderDialog, ResultsOfTheChooser) {
    const std::string longest(CFolderDialog::kMaxFolderLength, 'a');
    // No answer at all means cancelled, while an empty answer means a choice without a path. The
    // leading slash makes the "too long" path one character longer than the limit; the limit
    // itself is still accepted.
    const struct {
        const char* name;
        std::optional<std::string> answer;
        int result;
        std::string folder;
    } cases[] = {
        {"cancelled", std::nullopt, CFolderDialog::kCancel, ""},
        {"no path", std::string(), CFolderDialog::kNoFileSystemPath, ""},
        {"too long", "/" + longest, CFolderDialog::kNoFileSystemPath, ""},
        {"longest", longest, CFolderDialog::kOk, longest},
        {"root", "/", CFolderDialog::kOk, "/"},
    };
    for (const auto& c : cases) {
        FolderCallLog prompts;
        prompts.script.answerNextFolder(c.answer);
        CFolderDialog dialog("t", "", prompts);
        EXPECT_EQ(dialog.doModal(), c.result) << c.name;
        EXPECT_EQ(dialog.resultFolder(), c.folder) << c.name;
    }
}

TEST(FolderDialog, InitialFolderTooLongForTheChooserIsDropped) {
    const std::string fits(CFolderDialog::kMaxFolderLength, 'a');
    FolderCallLog prompts;
    CFolderDialog kept("t", fits, prompts);
    CFolderDialog dropped("t", fits + "b", prompts);
    EXPECT_EQ(kept.initialFolder(), fits);
    // An overlong folder is dropped whole, not shortened, as a cut path would name another folder.
    // The chooser still opens, with an empty initial folder.
    EXPECT_EQ(dropped.initialFolder(), "");
    (void)dropped.doModal();
    // Only the second dialog was run; making one asks nothing.
    ASSERT_EQ(prompts.folderCalls.size(), 1u);
    EXPECT_EQ(prompts.folderCalls[0].initialFolder, "");
}

}  // namespace
}  // namespace kvx
