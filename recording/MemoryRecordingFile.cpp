/*
 * Imitates a file with a byte vector and a write position; reads take their own offset and leave
 * that position alone.
 */
#include "recording/MemoryRecordingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kvx {

// The position starts at 0, so a first write replaces the given bytes from the beginning.
MemoryRecordingFile::MemoryRecordingFile(std::span<const std::uint8_t> bytes)
    : mBytes(bytes.begin(), bytes.end()) {}

FileIoResult MemoryRecordingFile::write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    const std::uint64_t end = mPosition + bytes.size();
    if (end > mBytes.size()) mBytes.resize(static_cast<std::size_t>(end));
    std::memcpy(mBytes.data() + mPosition, bytes.data(), bytes.size());
    mPosition = end;
    return {bytes.size(), 0};
}

FileIoResult MemoryRecordingFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset >= mBytes.size() || into.empty()) return {};
    // A read across the end is shortened: 4 bytes asked at offset 8 of 10 give 2, without an
    // error.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), mBytes.size() - offset));
    std::memcpy(into.data(), mBytes.data() + offset, n);
    return {n, 0};
}

int MemoryRecordingFile::truncate(std::uint64_t bytes) {
    mBytes.resize(static_cast<std::size_t>(bytes));
    // Writing goes on from the new end.
    mPosition = bytes;
    return 0;
}

}  // namespace kvx
