#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace kvx::test {

// An empty folder of the test's own under the system's temporary folder,
// removed with everything in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view tag) {
        static std::atomic<int> made{0};
        mPath = std::filesystem::temp_directory_path() /
                ("kvx-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::string file(std::string_view name) const { return (mPath / name).string(); }
    // Entries in the folder (a test's check that nothing was left behind).
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(mPath), {}));
    }

private:
    std::filesystem::path mPath;
};

}  // namespace kvx::test
