/*
 * Converts a recording header between its struct and the fixed 1612-byte image at the start of a
 * file, and writes that image. Encoding and decoding use the same offset constants, so a layout
 * change must reach both. Decoding checks nothing: the identification bytes are skipped and the
 * channel count is passed on as found.
 */
#include "recording/RecordingHeader.h"

#include <cerrno>
#include <cstring>

#include "platform/LittleEndian.h"
#include "recording/RecordingFile.h"

namespace kvx {

std::size_t RecordingHeader::activeObdPanels() const {
    std::size_t n = 0;
    // A panel with pid 0 counts as unused; used panels need not be adjacent.
    for (const ObdPanelDefinition& d : obdPanels) n += d.pid != 0 ? 1 : 0;
    return n;
}

RecordingHeader RecordingHeader::of(std::uint32_t channelCount, const ChannelViews& channels,
                                    std::span<const ObdPanelDefinition, kRecordingObdPanels> obdPanels) {
    RecordingHeader header;
    header.channelCount = channelCount;
    header.channels = channels;
    for (std::size_t k = 0; k < kRecordingObdPanels; ++k) header.obdPanels[k] = obdPanels[k];
    return header;
}

void encodeRecordingHeader(const RecordingHeader& header, std::span<std::uint8_t, kRecordingHeaderBytes> out) {
    std::uint8_t* p = out.data();
    le::putU16(p, kRecordingIdLength);
    std::memcpy(p + kRecordingMagicOffset, kRecordingMagic, sizeof kRecordingMagic);
    le::putU32(p + kRecordingChannelCountOffset, header.channelCount);
    writeChannelViews(header.channels, out.subspan<kRecordingChannelViewsOffset, kChannelViewBlockBytes>());
    // Panel k starts at 724 + k * 111, so k = 7 starts at 1501 and ends at 1612, where the blocks
    // begin.
    for (std::size_t k = 0; k < kRecordingObdPanels; ++k)
        header.obdPanels[k].writeTo(p + kRecordingObdPanelsOffset + k * ObdPanelDefinition::kBytes);
}

void decodeRecordingHeader(std::span<const std::uint8_t, kRecordingHeaderBytes> in, RecordingHeader& header) {
    const std::uint8_t* p = in.data();
    header.channelCount = le::getU32(p + kRecordingChannelCountOffset);  // the first 8 bytes are not examined
    readChannelViews(in.subspan<kRecordingChannelViewsOffset, kChannelViewBlockBytes>(), header.channels);
    for (std::size_t k = 0; k < kRecordingObdPanels; ++k)
        header.obdPanels[k].readFrom(p + kRecordingObdPanelsOffset + k * ObdPanelDefinition::kBytes);
}

WriteStatus WriteFileHeader(RecordingFile& file, const RecordingHeader& header) {
    std::array<std::uint8_t, kRecordingHeaderBytes> image{};
    encodeRecordingHeader(header, image);
    // Goes to the file's current position, so it must be the first write to an empty file.
    const FileIoResult written = file.write(image);
    if (written.error != 0) return {written.error};
    // A short write without an errno becomes EIO, so success means the whole image was written.
    return {written.bytes == image.size() ? 0 : EIO};
}

}  // namespace kvx
