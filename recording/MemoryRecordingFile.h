#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "recording/RecordingFile.h"

namespace kvx {

// A recording file held in memory, for fuzzing and tests: writes go to the
// position (growing the bytes as needed), reads come from the bytes.
class MemoryRecordingFile final : public RecordingFile {
public:
    MemoryRecordingFile() = default;
    explicit MemoryRecordingFile(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& bytes() const { return mBytes; }

    FileIoResult write(std::span<const std::uint8_t> bytes) override;
    FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
    FileSizeResult size() override { return {mBytes.size(), 0}; }
    int truncate(std::uint64_t bytes) override;

private:
    std::vector<std::uint8_t> mBytes;
    std::uint64_t mPosition = 0;
};

}  // namespace kvx
