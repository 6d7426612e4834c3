#pragma once

#include <cstddef>
#include <cstdint>

#include "types/SampleBlock.h"
#include "types/ChannelView.h"
#include "types/ObdPanelDefinition.h"

namespace kvx {

// Layout of a recording file (".VNdat"), little-endian, packed:
//      0  u16 12, the length of the identification record (readers ignore it)
//      2  "VNdat" and a NUL (readers ignore it)
//      8  u32 channel count: 1, 2, 4 or 8
//     12  8 channel display records of 89 bytes, channel 1 first
//    724  8 OBD panel definitions of 111 bytes, panel 1 first
//   1612  7240-byte sample blocks, oldest first, up to the end of the file
// There is no block count or version: the block count follows from the file
// length, and the bytes of an incomplete last block are ignored. The program's
// trailer (RecordingTrailer.h) sits there, shorter than a block.
inline constexpr std::size_t kRecordingObdPanels = 8;
inline constexpr std::size_t kRecordingIdBytes = 12;
inline constexpr std::uint16_t kRecordingIdLength = 12;
inline constexpr std::size_t kRecordingMagicOffset = 2;
inline constexpr char kRecordingMagic[6] = {'V', 'N', 'd', 'a', 't', '\0'};
inline constexpr std::size_t kRecordingChannelCountOffset = 8;
inline constexpr std::size_t kRecordingChannelViewsOffset = kRecordingIdBytes;  // 12
inline constexpr std::size_t kRecordingObdPanelsOffset =
    kRecordingChannelViewsOffset + kChannelViewBlockBytes;  // 724
inline constexpr std::size_t kRecordingObdPanelsBytes = kRecordingObdPanels * ObdPanelDefinition::kBytes;  // 888
inline constexpr std::size_t kRecordingHeaderBytes = kRecordingObdPanelsOffset + kRecordingObdPanelsBytes;
inline constexpr std::size_t kRecordingBlockBytes = kSampleBlockBytes;
// Every block is 7168 µs of signal, whatever the channel count.
inline constexpr std::uint64_t kRecordingBlockMicros = 7168;

static_assert(kRecordingObdPanelsOffset == 724);
static_assert(kRecordingObdPanelsBytes == 888);
static_assert(kRecordingHeaderBytes == 1612);
static_assert(kRecordingBlockBytes == 7240);

// Whole blocks in a file of `fileBytes` bytes (0 when it is shorter than the header).
constexpr std::uint64_t recordingBlockCount(std::uint64_t fileBytes) {
    return fileBytes < kRecordingHeaderBytes ? 0 : (fileBytes - kRecordingHeaderBytes) / kRecordingBlockBytes;
}
// File offset of block `index` (0 = the first block after the header).
constexpr std::uint64_t recordingBlockOffset(std::uint64_t index) {
    return kRecordingHeaderBytes + index * kRecordingBlockBytes;
}
constexpr bool isRecordingChannelCount(std::uint32_t n) { return n == 1 || n == 2 || n == 4 || n == 8; }

// Cause code of a failed file write as the recording thread reports it: 13 for
// a full disk, 1 for any other file error, 0 for none.
inline constexpr int kWriteCauseNone = 0;
inline constexpr int kWriteCauseOther = 1;
inline constexpr int kWriteCauseDiskFull = 13;
int writeCauseOf(int error);  // from an errno value

}  // namespace kvx
