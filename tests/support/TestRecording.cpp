/*
 * Writes the header first, then encodes and appends the blocks one by one through a single reused
 * buffer, giving up at the first failure.
 */
#include "support/TestRecording.h"

#include <span>
#include <vector>

#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "recording/SampleBlockImage.h"
#include "types/SampleBlock.h"

namespace kvx::test {

bool writeTestRecording(const std::string& path, std::uint32_t channels, std::uint64_t blocks) {
    PosixRecordingFile file;
    if (file.create(path) != 0) return false;
    RecordingHeader header;
    header.channelCount = channels;
    if (!WriteFileHeader(file, header).ok()) return false;
    std::vector<std::uint8_t> image(kRecordingBlockBytes);
    SampleBlock block{};
    for (std::uint64_t b = 0; b < blocks; ++b) {
        // Samples stay within 3400 to 9399, and each block starts 13 higher: sample 2 of block 1
        // is 3400 + 14 + 13 = 3427.
        for (std::size_t s = 0; s < block.samples.size(); ++s)
            block.samples[s] = static_cast<std::uint16_t>(3400 + (s * 7 + b * 13) % 6000);
        // Only the first kSampleBlockBytes are encoded; whatever follows in the image stays zero.
        encodeSampleBlock(block, std::span<std::uint8_t, kSampleBlockBytes>(image.data(), kSampleBlockBytes));
        if (file.write(image).error != 0) return false;
    }
    return true;
}

}  // namespace kvx::test
