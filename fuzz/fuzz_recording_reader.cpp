// Recording files come from outside: any bytes, also a file whose size claims
// more than it holds, must be refused or read into blocks that match the
// file's own bytes, and never read past what the file has.
//
// Input: one option byte (how many bytes the size overstates, and the reload
// position), then the file.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "recording/MemoryRecordingFile.h"
#include "recording/RecordingReader.h"
#include "recording/SampleBlockImage.h"

namespace {

class OverstatedSizeFile final : public kvx::RecordingFile {
public:
    OverstatedSizeFile(kvx::RecordingFile& inner, std::uint64_t extra) : mInner(inner), mExtra(extra) {}
    kvx::FileIoResult write(std::span<const std::uint8_t> bytes) override { return mInner.write(bytes); }
    kvx::FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return mInner.readAt(offset, into);
    }
    kvx::FileSizeResult size() override {
        kvx::FileSizeResult s = mInner.size();
        s.bytes += mExtra;
        return s;
    }
    int truncate(std::uint64_t bytes) override { return mInner.truncate(bytes); }

private:
    kvx::RecordingFile& mInner;
    std::uint64_t mExtra;
};

constexpr std::uint32_t kSlots = 16;  // a small ring of the same kind as the sample ring
constexpr std::uint64_t kOverstatements[4] = {0, 1, 7240, 7240 * 3 + 17};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::uint64_t extra = kOverstatements[options & 3];

    static kvx::RecordingReader reader(0);
    static std::array<kvx::SampleBlock, kSlots> ring{};
    kvx::MemoryRecordingFile memory(bytes);
    OverstatedSizeFile file(memory, extra);

    kvx::RecordingInfo info;
    const kvx::OpenStatus status = reader.inspect(file, info);
    const std::uint64_t claimed = bytes.size() + extra;
    if (claimed < kvx::kRecordingHeaderBytes) {
        if (status != kvx::OpenStatus::shortHeader) std::abort();
        return 0;
    }
    if (status != kvx::OpenStatus::opened) {
        if (status == kvx::OpenStatus::shortHeader || status == kvx::OpenStatus::badRequest) std::abort();
        return 0;
    }
    if (!kvx::isRecordingChannelCount(info.header.channelCount)) std::abort();
    if (info.blockCount != kvx::recordingBlockCount(claimed)) std::abort();
    // The whole blocks the size promises were readable when inspected.
    if (kvx::recordingBlockOffset(info.blockCount) > bytes.size()) std::abort();
    const std::size_t active = info.header.activeObdPanels();
    if (active > kvx::kRecordingObdPanels) std::abort();

    // The header writes back to an image that reads as the same header.
    std::array<std::uint8_t, kvx::kRecordingHeaderBytes> image{};
    kvx::encodeRecordingHeader(info.header, image);
    kvx::RecordingHeader again;
    kvx::decodeRecordingHeader(image, again);
    if (!(again == info.header)) std::abort();

    const std::uint64_t positions[3] = {0, (options >> 2) * kvx::kRecordingBlockMicros,
                                        ~std::uint64_t{0}};
    for (const std::uint64_t position : positions) {
        const kvx::RecordingWindow window = kvx::planRecordingWindow(info.blockCount, position, kSlots);
        if (window.blocks >= kSlots || window.firstBlock + window.blocks > info.blockCount) std::abort();
        const kvx::WindowLoadResult r = reader.loadWindow(file, window, ring);
        if (r.status != kvx::OpenStatus::opened) std::abort();  // inspected sound, nothing changed since
        if (r.loaded != window.blocks) std::abort();
        for (std::uint32_t k = 0; k < r.loaded; ++k) {
            kvx::SampleBlock expected{};
            kvx::decodeSampleBlock(std::span<const std::uint8_t, kvx::kSampleBlockBytes>(
                                       bytes.data() + kvx::recordingBlockOffset(window.firstBlock + k),
                                       kvx::kSampleBlockBytes),
                                   expected);
            if (expected.samples != ring[k].samples || expected.minimum != ring[k].minimum ||
                expected.maximum != ring[k].maximum || expected.obd[7].pid != ring[k].obd[7].pid)
                std::abort();
        }
    }
    return 0;
}
