#include "recording/RecordingReader.h"

#include <algorithm>
#include <array>

#include "platform/LittleEndian.h"
#include "recording/RecordingFile.h"
#include "recording/SampleBlockImage.h"

namespace kvx {
namespace {
bool isRingSize(std::size_t n) { return n >= 2 && (n & (n - 1)) == 0 && n <= (std::size_t{1} << 31); }
}  // namespace

std::string_view openStatusName(OpenStatus status) {
    switch (status) {
        case OpenStatus::opened: return "opened";
        case OpenStatus::shortHeader: return "shorter than the header";
        case OpenStatus::badChannelCount: return "channel count not 1, 2, 4 or 8";
        case OpenStatus::sizeMismatch: return "size and readable bytes disagree";
        case OpenStatus::readFailed: return "read failed";
        case OpenStatus::badRequest: return "window does not fit the ring";
    }
    return "unknown";
}

RecordingWindow planRecordingWindow(std::uint64_t blockCount, std::uint64_t position, std::uint32_t ringSlots) {
    const std::uint64_t held = ringSlots == 0 ? 0 : ringSlots - 1;
    std::uint64_t first = position / kRecordingBlockMicros;
    if (first >= blockCount) first = blockCount > held ? blockCount - held : 0;
    return {first, static_cast<std::uint32_t>(std::min(blockCount - first, held))};
}

RecordingReader::RecordingReader()
    : mBuffer(new std::uint8_t[std::size_t{kChunkBlocks} * kSampleBlockBytes]) {}

OpenStatus RecordingReader::inspect(RecordingFile& file, RecordingInfo& info) {
    mLastError = 0;
    const FileSizeResult size = file.size();
    if (size.error != 0) {
        mLastError = size.error;
        return OpenStatus::readFailed;
    }
    if (size.bytes < kRecordingHeaderBytes) return OpenStatus::shortHeader;

    std::array<std::uint8_t, kRecordingHeaderBytes> image{};
    const FileIoResult got = file.readAt(0, image);
    if (got.error != 0) {
        mLastError = got.error;
        return OpenStatus::readFailed;
    }
    if (got.bytes != image.size()) return OpenStatus::sizeMismatch;
    // Only the channel count decides before anything is decoded; the records
    // are made safe by their own readers.
    const std::uint32_t channelCount = le::getU32(image.data() + kRecordingChannelCountOffset);
    if (!isRecordingChannelCount(channelCount)) return OpenStatus::badChannelCount;

    const std::uint64_t blocks = recordingBlockCount(size.bytes);
    if (blocks > 0) {
        std::uint8_t last = 0;
        const FileIoResult probe = file.readAt(recordingBlockOffset(blocks) - 1, std::span<std::uint8_t>(&last, 1));
        if (probe.error != 0) {
            mLastError = probe.error;
            return OpenStatus::readFailed;
        }
        if (probe.bytes != 1) return OpenStatus::sizeMismatch;
    }

    decodeRecordingHeader(image, info.header);
    info.fileBytes = size.bytes;
    info.blockCount = blocks;
    return OpenStatus::opened;
}

bool RecordingReader::readChunk(RecordingFile& file, std::uint64_t first, std::uint32_t count, SampleBlock* slot,
                                bool& shortRead) {
    const std::size_t bytes = std::size_t{count} * kSampleBlockBytes;
    const FileIoResult got = file.readAt(recordingBlockOffset(first), std::span<std::uint8_t>(mBuffer.get(), bytes));
    if (got.error != 0 || got.bytes != bytes) {
        mLastError = got.error;
        shortRead = got.error == 0;
        return false;
    }
    for (std::uint32_t k = 0; k < count; ++k)
        decodeSampleBlock(std::span<const std::uint8_t, kSampleBlockBytes>(mBuffer.get() + k * kSampleBlockBytes,
                                                                          kSampleBlockBytes),
                          slot[k]);
    return true;
}

WindowLoadResult RecordingReader::loadWindow(RecordingFile& file, const RecordingWindow& window,
                                             std::span<SampleBlock> ring) {
    mLastError = 0;
    if (!isRingSize(ring.size()) || window.blocks >= ring.size()) return {OpenStatus::badRequest, 0};
    if (window.blocks == 0) return {OpenStatus::opened, 0};

    const FileSizeResult size = file.size();
    if (size.error != 0) {
        mLastError = size.error;
        return {OpenStatus::readFailed, 0};
    }
    if (window.firstBlock + window.blocks > recordingBlockCount(size.bytes)) return {OpenStatus::sizeMismatch, 0};

    // The last chunk first: if the file cannot deliver it, nothing is written.
    const std::uint32_t lastChunk = (window.blocks - 1) / kChunkBlocks;
    const std::uint32_t lastStart = lastChunk * kChunkBlocks;
    bool shortRead = false;
    if (!readChunk(file, window.firstBlock + lastStart, window.blocks - lastStart, ring.data() + lastStart, shortRead))
        return {shortRead ? OpenStatus::sizeMismatch : OpenStatus::readFailed, 0};
    for (std::uint32_t start = 0; start < lastStart; start += kChunkBlocks) {
        if (!readChunk(file, window.firstBlock + start, kChunkBlocks, ring.data() + start, shortRead))
            return {OpenStatus::readFailed, 0};
    }
    return {OpenStatus::opened, window.blocks};
}

}  // namespace kvx
