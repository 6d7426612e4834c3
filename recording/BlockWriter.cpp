/*
 * Moves a run of ring slots to a recording file: slots are encoded into a shared buffer batch by
 * batch, and the buffer is written with one call per batch. The first short or failed write ends
 * the run, and the result then tells how many whole blocks got through.
 */
#include "recording/BlockWriter.h"

#include <algorithm>
#include <cerrno>

#include "recording/RecordingFile.h"
#include "recording/SampleBlockImage.h"

namespace kvx {
namespace {
// n & (n - 1) clears the lowest set bit, so zero means a power of two: 16384 & 16383 is 0. The
// upper bound keeps the mask and the counts within 32 bits.
bool isRingSize(std::size_t n) { return n >= 2 && (n & (n - 1)) == 0 && n <= (std::size_t{1} << 31); }
}  // namespace

BlockWriter::BlockWriter() : mBuffer(new std::uint8_t[std::size_t{kBatchBlocks} * kSampleBlockBytes]) {}

BlockWriteResult BlockWriter::writeRange(RecordingFile& file, std::span<const SampleBlock> ring, std::uint32_t from,
                                         std::uint32_t to) {
    BlockWriteResult result;
    if (!isRingSize(ring.size())) return {0, EINVAL};
    const auto mask = static_cast<std::uint32_t>(ring.size() - 1);
    std::uint32_t slot = from & mask;
    const std::uint32_t end = to & mask;
    // Masking the difference handles a wrapped run: with 16384 slots, slot 16380 and end 4 give 8.
    // Indices a full ring apart give 0, so one call moves at most ring.size() - 1 blocks.
    std::uint32_t pending = (end - slot) & mask;
    while (pending > 0) {
        const std::uint32_t batch = std::min(pending, kBatchBlocks);
        std::uint8_t* out = mBuffer.get();
        for (std::uint32_t k = 0; k < batch; ++k) {
            encodeSampleBlock(ring[slot], std::span<std::uint8_t, kSampleBlockBytes>(out + k * kSampleBlockBytes,
                                                                                     kSampleBlockBytes));
            slot = (slot + 1) & mask;
        }
        const std::size_t bytes = std::size_t{batch} * kSampleBlockBytes;
        const FileIoResult w = file.write(std::span<const std::uint8_t>(mBuffer.get(), bytes));
        const auto whole = static_cast<std::uint32_t>(w.bytes / kSampleBlockBytes);
        result.written += whole;
        if (w.error != 0 || w.bytes != bytes) {
            // A short write without an errno value is still a failure and is reported as EIO.
            result.error = w.error != 0 ? w.error : EIO;
            // A block written in part would make the file end in a partial
            // block; cut it so the file ends at a block boundary.
            if (const std::size_t partial = w.bytes % kSampleBlockBytes; partial != 0) {
                const FileSizeResult size = file.size();
                if (size.error == 0 && size.bytes >= partial) (void)file.truncate(size.bytes - partial);
            }
            return result;
        }
        pending -= batch;
    }
    return result;
}

BlockWriteResult WriteMemoryBlocks(RecordingFile& file, BlockWriter& writer, std::span<const SampleBlock> ring,
                                   std::uint32_t oldestIndex, std::uint32_t writeIndex) {
    return writer.writeRange(file, ring, oldestIndex, writeIndex);
}

}  // namespace kvx
