#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "recording/PosixRecordingFile.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingTrailer.h"
#include "types/SampleBlock.h"

namespace kvx::cli {

// A recording file opened for reading and checked: its header and block count.
// Refused files (missing, locked, not a recording) throw a CliError with exit
// code 2 and a message that names the file.
class RecordingSource {
public:
    explicit RecordingSource(const std::string& path);
    // A recording someone has open already (the window's shown file, which
    // its lock keeps from a second opener), checked the same way; `file`
    // must outlive this object. Its reads are at explicit offsets, so they do
    // not disturb the owner's.
    RecordingSource(RecordingFile& file, const std::string& path);

    RecordingFile& file() { return *mUsed; }
    // The header, with the probes of a sound trailer given to its channels.
    const RecordingInfo& info() const { return mInfo; }
    const RecordingMetadata& metadata() const { return mMetadata; }
    TrailerStatus trailer() const { return mTrailer; }
    const std::string& path() const { return mPath; }

private:
    void inspect();  // reads and checks the header; refusals throw

    std::string mPath;
    PosixRecordingFile mFile;
    RecordingFile* mUsed = &mFile;  // mFile, or the borrowed file
    RecordingInfo mInfo;
    RecordingMetadata mMetadata;  // empty unless the trailer was read
    TrailerStatus mTrailer = TrailerStatus::none;
};

// Reads a run of blocks of a checked file in order, kChunkBlocks at a time,
// through buffers allocated once: a file of any length is read with the same
// small memory.
class BlockCursor {
public:
    static constexpr std::uint32_t kChunkBlocks = 64;

    // Blocks firstBlock .. endBlock - 1 of `file`.
    BlockCursor(RecordingFile& file, std::uint64_t firstBlock, std::uint64_t endBlock);
    // From now on blocks firstBlock .. endBlock - 1, through the same buffers.
    void restart(std::uint64_t firstBlock, std::uint64_t endBlock);

    // The next up to kChunkBlocks blocks, decoded; empty at the end. A file that
    // cannot deliver them (cut meanwhile, a read error) throws a CliError (exit 1).
    std::span<const SampleBlock> next();
    // Index in the file of the first block that next() returned last.
    std::uint64_t chunkFirstBlock() const { return mChunkFirst; }

private:
    RecordingFile& mFile;
    std::uint64_t mNext;
    std::uint64_t mEnd;
    std::uint64_t mChunkFirst = 0;
    std::unique_ptr<std::uint8_t[]> mImages;  // kChunkBlocks block images
    std::unique_ptr<SampleBlock[]> mBlocks;   // kChunkBlocks decoded blocks
};

}  // namespace kvx::cli
