/*
 * Opens or borrows a recording, checks it and hands out its blocks decoded. Both constructors end
 * in inspect(), so an object that exists has passed the reader's check. A BlockCursor then walks a
 * run of blocks with its own position and buffers. Refusals while opening are reported as bad
 * input, read failures during the walk as a failed export.
 */
#include "export/RecordingSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/CliError.h"
#include "recording/RecordingFormat.h"
#include "recording/SampleBlockImage.h"

namespace kvx::cli {

namespace {

std::string refusalText(OpenStatus status) {
    switch (status) {
        case OpenStatus::shortHeader: return "not a recording (shorter than its 1612-byte header)";
        case OpenStatus::badChannelCount: return "not a recording (channel count is not 1, 2, 4 or 8)";
        case OpenStatus::sizeMismatch: return "its last block cannot be read";
        default: return std::string(openStatusName(status));
    }
}

// The file is opened with an exclusive lock that does not wait, as the window
// opens the recording it shows: EWOULDBLOCK means another holder, not a fault.
std::string openErrorText(int error) {
    if (error == kNotRegularFileError) return "not a regular file";
    if (error == EWOULDBLOCK) return "another program has it open";
    return std::strerror(error);
}

}  // namespace

RecordingSource::RecordingSource(const std::string& path) : mPath(path) {
    if (const int error = mFile.openForReading(path); error != 0)
        throw badInput("cannot open '" + path + "': " + openErrorText(error));
    inspect();
}

// mFile stays unopened here; reads go through mUsed to the borrowed file.
RecordingSource::RecordingSource(RecordingFile& file, const std::string& path) : mPath(path), mUsed(&file) {
    inspect();
}

void RecordingSource::inspect() {
    const std::string& path = mPath;
    RecordingReader reader(0);
    const OpenStatus status = reader.inspect(*mUsed, mInfo);
    // Split from the other refusals because here the reader holds a system error that tells the
    // reason.
    if (status == OpenStatus::readFailed)
        throw badInput("cannot read '" + path + "': " + std::strerror(reader.lastError()));
    if (status != OpenStatus::opened) throw badInput("'" + path + "' is refused: " + refusalText(status));
    // The trailer is optional: no status of it refuses the file. Metadata from anything but a
    // successful read is emptied before the probes are applied, so partial values cannot reach the
    // header.
    mTrailer = readTrailer(*mUsed, mMetadata);
    if (mTrailer != TrailerStatus::read) mMetadata = {};
    applyTrailerProbes(mMetadata, mInfo.header);
}

BlockCursor::BlockCursor(RecordingFile& file, std::uint64_t firstBlock, std::uint64_t endBlock)
    : mFile(file),
      mNext(firstBlock),
      mEnd(endBlock),
      mImages(std::make_unique<std::uint8_t[]>(std::size_t{kChunkBlocks} * kRecordingBlockBytes)),
      mBlocks(std::make_unique<SampleBlock[]>(kChunkBlocks)) {}

// chunkFirstBlock() keeps its old value until next() has delivered again.
void BlockCursor::restart(std::uint64_t firstBlock, std::uint64_t endBlock) {
    mNext = firstBlock;
    mEnd = endBlock;
}

// The span points into mBlocks, which the following call overwrites, so callers must be done with
// one chunk before asking for another.
std::span<const SampleBlock> BlockCursor::next() {
    if (mNext >= mEnd) return {};
    // The minimum is taken in 64 bits before narrowing. A run of 150 blocks comes as 64, 64 and
    // 22, then an empty span.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkBlocks, mEnd - mNext));
    const std::size_t bytes = std::size_t{count} * kRecordingBlockBytes;
    const FileIoResult read = mFile.readAt(recordingBlockOffset(mNext), std::span(mImages.get(), bytes));
    if (read.error != 0) throw CliError(kExitFailed, std::string("reading the recording failed: ") + std::strerror(read.error));
    // A short read without an error means the file ended early, although its block count was
    // checked when it was opened.
    if (read.bytes != bytes) throw CliError(kExitFailed, "the recording became shorter while it was read");
    for (std::uint32_t i = 0; i < count; ++i)
        decodeSampleBlock(std::span<const std::uint8_t, kSampleBlockBytes>(mImages.get() + std::size_t{i} * kRecordingBlockBytes,
                                                                       kSampleBlockBytes),
                          mBlocks[i]);
    // Reached only after a full read and decode, so a throw above leaves the position unchanged.
    mChunkFirst = mNext;
    mNext += count;
    return std::span<const SampleBlock>(mBlocks.get(), count);
}

}  // namespace kvx::cli
