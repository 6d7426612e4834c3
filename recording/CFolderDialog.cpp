/*
 * Runs one folder choice through the prompt layer and turns the answer into a result code. The
 * result folder is set just for kOk, and the length limit applies to the initial and the chosen
 * folder.
 */
#include "recording/CFolderDialog.h"

#include "platform/Prompts.h"

namespace kvx {

CFolderDialog::CFolderDialog(std::string title, std::string initialFolder, Prompts& owner, std::uint32_t flags)
    : mTitle(std::move(title)),
      mInitialFolder(initialFolder.size() > kMaxFolderLength ? std::string() : std::move(initialFolder)),
      mOwner(owner),
      mFlags(flags) {}

int CFolderDialog::doModal() {
    const auto chosen = mOwner.chooseFolder(mTitle, mInitialFolder);
    if (!chosen) return kCancel;
    if (chosen->empty() || chosen->size() > kMaxFolderLength) return kNoFileSystemPath;
    mResultFolder = *chosen;
    return kOk;
}

}  // namespace kvx
