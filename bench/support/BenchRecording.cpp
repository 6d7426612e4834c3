/*
 * Builds recording files for benchmarks out of simulated logger traffic. Packets read from the
 * simulated device are decoded and encoded into block images in one memory buffer, which is then
 * written behind the file header, again from its start when it runs out, until the requested
 * length is reached. A failed create, read or write aborts the process, so callers have no error
 * to check.
 */
#include "bench/support/BenchRecording.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "acquisition/PacketDecoder.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "recording/SampleBlockImage.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::bench {

namespace {

// `count` block images, one after the other, of the bench car's DATA stream.
std::vector<std::uint8_t> simulatedImages(const sim::Scenario& scenario, std::uint32_t count) {
    sim::SimulatedLogger device(scenario);
    device.setUnpaced(true);
    const std::uint8_t start[] = {logger::kCmdStream, 1};
    device.hostWrite(logger::endpointNumber(logger::Pipe::Cmd), start, sizeof start, 0);
    PacketScaling scaling;
    scaling.channelCount = scenario.channelCount;
    for (std::size_t c = 0; c < logger::kMaxChannels; ++c) scaling.rangeCode[c] = scenario.channels[c].rangeCode;
    PacketDecoder decoder;
    std::array<std::uint8_t, logger::kPacketSize> packet{};
    std::vector<std::uint8_t> images(std::size_t{count} * kRecordingBlockBytes);
    SampleBlock block;
    for (std::uint32_t b = 0; b < count; ++b) {
        // A read may bring part of a packet or time out, so reading resumes at `got` until the
        // packet is full.
        for (std::size_t got = 0; got < packet.size();) {
            const auto r = device.hostRead(logger::endpointNumber(logger::Pipe::Data), packet.data() + got,
                                           static_cast<std::uint32_t>(packet.size() - got), 0);
            if (r.status != sim::HostResult::Status::Ok && r.status != sim::HostResult::Status::Timeout) std::abort();
            got += r.bytes;
        }
        decoder.decode(packet, scaling, block);
        encodeSampleBlock(block, std::span<std::uint8_t, kSampleBlockBytes>(
                                     images.data() + std::size_t{b} * kRecordingBlockBytes, kSampleBlockBytes));
    }
    return images;
}

}  // namespace

void writeBenchRecording(const std::string& path, std::uint64_t blocks, std::uint32_t distinctBlocks) {
    const sim::Scenario scenario = sim::Scenario::benchCar();
    PosixRecordingFile file;
    if (file.create(path) != 0) std::abort();
    RecordingHeader header;
    header.channelCount = static_cast<std::uint32_t>(scenario.channelCount);
    if (!WriteFileHeader(file, header).ok()) std::abort();
    const auto distinct = static_cast<std::uint32_t>(std::min<std::uint64_t>(blocks, distinctBlocks));
    const std::vector<std::uint8_t> images = simulatedImages(scenario, distinct);
    constexpr std::uint64_t kWriteBlocks = 256;
    for (std::uint64_t done = 0; done < blocks;) {
        const std::uint64_t at = done % distinct;
        // A write stops at the end of the images, so none reads past the buffer: 700 blocks from
        // 300 distinct ones go out as 256, 44, 256, 44 and 100. With zero blocks the loop is
        // skipped and only the header is written.
        const std::uint64_t n = std::min({kWriteBlocks, blocks - done, distinct - at});
        if (file.write(std::span(images.data() + at * kRecordingBlockBytes, n * kRecordingBlockBytes)).error != 0)
            std::abort();
        done += n;
    }
    file.close();
}

BenchFolder::BenchFolder(const std::string& parent) {
    std::string pattern = parent + "/kvx-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    mPath = pattern;
}

BenchFolder::~BenchFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal there instead of throwing a
    // filesystem_error out of the destructor.
    std::filesystem::remove_all(mPath, ignored);
}

}  // namespace kvx::bench
