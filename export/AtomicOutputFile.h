#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "export/OutputBuffer.h"

namespace kvx::cli {

// An output file that appears under its name only when it is complete: it is
// written under a temporary name beside the target and renamed by commit().
// Destroyed without commit (a failure, an interrupt), the temporary file is
// removed and an existing file of the target name stays as it was.
class AtomicOutputFile final : public OutputBuffer {
public:
    static constexpr std::size_t kBufferBytes = 1 << 20;

    // Creates the temporary file; a folder that cannot take it throws a CliError (exit 2).
    explicit AtomicOutputFile(std::string targetPath);
    ~AtomicOutputFile() override;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    const std::string& temporaryPath() const { return mTempPath; }
    const std::string& targetPath() const { return mTargetPath; }

    // Buffered append; a failed write (a full disk) throws a CliError (exit 1).
    void write(std::string_view bytes);
    // Room for at least `bytes` more bytes, for writing straight into the buffer.
    char* reserve(std::size_t bytes) override;
    void commitReserved(char* end) override { mUsed = static_cast<std::size_t>(end - mBuffer.get()); }
    // Bytes written so far (including those still in the buffer).
    std::uint64_t bytesWritten() const override { return mFlushed + mUsed; }

    // For writers that fill the temporary file by name (the zip library): the
    // descriptor is closed, the name stays reserved until commit or destruction.
    void releaseDescriptor();

    // Flushes, closes and renames to the target. Throws a CliError (exit 1) on failure.
    void commit();

private:
    void flush();

    std::string mTargetPath;
    std::string mTempPath;
    int mFd = -1;
    bool mCommitted = false;
    std::unique_ptr<char[]> mBuffer;
    std::size_t mUsed = 0;
    std::uint64_t mFlushed = 0;
};

}  // namespace kvx::cli
