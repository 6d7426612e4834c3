#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

class Prompts;

// The folder chooser of the settings page, run through the prompt layer (which
// shows the platform's folder dialog over its window and keeps that window
// disabled meanwhile). Created for one use.
class CFolderDialog {
public:
    // Only folders of the file system can be chosen; the prompt layer's chooser
    // offers nothing else, so this is the one option there is.
    static constexpr std::uint32_t kFileSystemFoldersOnly = 0x0001;
    // Longest initial and result folder, in bytes.
    static constexpr std::size_t kMaxFolderLength = 259;

    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kNoFileSystemPath = -1;

    // An initial folder longer than kMaxFolderLength is dropped: a shortened
    // path would name another folder. Empty = nothing selected.
    CFolderDialog(std::string title, std::string initialFolder, Prompts& owner,
                  std::uint32_t flags = kFileSystemFoldersOnly);

    // kOk with resultFolder() filled, kCancel, or kNoFileSystemPath when the
    // chosen folder gave no usable path (empty or too long).
    int doModal();

    const std::string& title() const { return mTitle; }
    const std::string& initialFolder() const { return mInitialFolder; }
    const std::string& resultFolder() const { return mResultFolder; }
    std::uint32_t flags() const { return mFlags; }

private:
    std::string mTitle;
    std::string mInitialFolder;
    std::string mResultFolder;
    Prompts& mOwner;
    std::uint32_t mFlags;
};

}  // namespace kvx
