#include "tools/RecordCommand.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "acquisition/PacketRing.h"
#include "acquisition/ReaderThread.h"
#include "acquisition/SampleStore.h"
#include "app/LaunchBackend.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "export/CliError.h"
#include "export/StopSignals.h"
#include "graph/CGraphLayout.h"
#include "graph/ViewCommands.h"
#include "platform/MemoryStatus.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "simulator/SimulatedBackend.h"
#include "tools/ConsolePrompts.h"
#include "tools/StoreRecorder.h"
#include "tools/TimeText.h"

namespace kvx::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kStatusInterval = std::chrono::milliseconds(100);
constexpr auto kSettleLimit = std::chrono::seconds(3);

void checkRequest(const RecordRequest& request) {
    if (request.channels && !isRecordingChannelCount(static_cast<std::uint32_t>(*request.channels)))
        throw badInput("--channels: the logger records 1, 2, 4 or 8 channels, not " + std::to_string(*request.channels));
    if (request.seconds && (!std::isfinite(*request.seconds) || *request.seconds <= 0))
        throw badInput("--seconds must be a time of more than 0 s");
}

const char* pipeName(LinkPipe pipe) {
    switch (pipe) {
        case LinkPipe::Cmd: return "CMD";
        case LinkPipe::Data: return "DATA";
        default: return "OBD";
    }
}

// The status line: on a terminal redrawn in place, otherwise one line a second.
class StatusLine {
public:
    StatusLine() : mTerminal(::isatty(STDERR_FILENO) == 1) {}
    void show(std::uint64_t elapsedUs, std::uint64_t blocks, std::uint64_t lost, bool last) {
        const Clock::time_point now = Clock::now();
        if (!last && !mTerminal && now - mLast < std::chrono::seconds(1)) return;
        mLast = now;
        std::fprintf(stderr, "%selapsed %s  blocks written %llu  packets lost %llu%s", mTerminal ? "\r" : "",
                     clockText(elapsedUs).substr(0, 10).c_str(), static_cast<unsigned long long>(blocks),
                     static_cast<unsigned long long>(lost), mTerminal && !last ? "" : "\n");
        std::fflush(stderr);
    }

private:
    const bool mTerminal;
    Clock::time_point mLast{};
};

}  // namespace

int runRecord(const RecordRequest& request) {
    checkRequest(request);
    LaunchOptions options;
    options.simulate = request.simulate;
    options.scenarioPath = request.scenario;
    LaunchBackend launch = makeLaunchBackend(options);
    if (!launch.ok()) throw badInput(launch.error);

    ConsolePrompts prompts;
    RecordingEvents events;
    DeviceLink link(*launch.backend, prompts, &events);
    if (!link.isLibraryLoaded()) throw CliError(kExitFailed, "the USB library cannot be used");
    if (!link.isDevicePresent()) throw CliError(kExitFailed, "no KVX-4100 logger is attached");
    if (link.openPipes() != DeviceLink::kOpened) throw CliError(kExitFailed, "the logger's pipes cannot be opened");
    CommandProtocol protocol(link, prompts);

    ProcMemoryStatus memory;
    SampleStore store(memory, prompts, events);
    if (!store.hasRing()) throw CliError(kExitFailed, "not enough free memory for the sample ring");
    CGraphLayout layout;
    GraphViewState view;
    view::defaultView(view, layout, nullptr);
    const int channels = request.channels.value_or(logger::kMaxChannels);
    if (!protocol.setChannelMode(channels) || !store.setChannelCount(channels))
        throw CliError(kExitFailed, "the logger refused the channel mode " + std::to_string(channels));
    if (!view::readDividers(view, layout, protocol))
        throw CliError(kExitFailed, "the logger's input ranges cannot be read");

    // The file exists from here on, and is a valid recording from its header on.
    PosixRecordingFile file;
    if (const int error = file.create(request.output); error != 0)
        throw badInput("cannot create '" + request.output + "': " + std::strerror(error));
    const RecordingHeader header =
        RecordingHeader::of(static_cast<std::uint32_t>(channels), view.channels, std::array<ObdPanelDefinition, 8>{});
    if (const WriteStatus wrote = WriteFileHeader(file, header); !wrote.ok())
        throw CliError(kExitFailed, "writing '" + request.output + "' failed: " + std::strerror(wrote.error));

    std::atomic<bool> repaint{false};
    StoreConvertTarget target(store, view.decoderRanges, repaint);
    ReaderThreadParams params;
    params.deviceLink = &link;
    params.convertTarget = &target;
    params.needRecordEvent = &store.needRecordEvent();
    params.prompts = &prompts;
    std::thread reader = startReaderThread(params);

    store.clearForNewData();
    store.setRecordIndex(store.writeIndex());
    store.setRecording(true);
    std::atomic<bool> recorderStop{false};
    std::atomic<bool> recorderEnded{false};
    std::atomic<std::uint64_t> written{0};
    StoreRecordResult recorded;
    std::thread recorder([&] {
        recorded = recordStoreTo(file, store, recorderStop, written);
        recorderEnded.store(true);
    });

    const std::uint64_t droppedBefore = PacketRing::program().droppedPackets();
    const auto lostPackets = [&] {
        std::uint64_t lost = PacketRing::program().droppedPackets() - droppedBefore;
        if (launch.simulated) lost += launch.simulated->logger().packetsLost();
        return lost;
    };
    const bool started = protocol.startStopStream(true);
    if (started) resumeReader(params);
    const Clock::time_point start = Clock::now();
    const auto elapsedUs = [&] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    };
    const auto limitUs =
        request.seconds ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*request.seconds * 1e6)) : std::nullopt;
    StatusLine status;
    while (started && !stopRequested() && !events.lost() && !recorderEnded.load()) {
        if (limitUs && elapsedUs() >= *limitUs) break;
        status.show(elapsedUs(), written.load(), lostPackets(), false);
        std::this_thread::sleep_for(kStatusInterval);
    }

    // Stop the stream, let the converter empty the packet ring, write what is left.
    pauseReader(params);
    if (!events.lost()) protocol.startStopStream(false);
    for (const Clock::time_point limit = Clock::now() + kSettleLimit; !readerSettled(params) && Clock::now() < limit;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    recorderStop.store(true, std::memory_order_release);
    recorder.join();
    signalReaderStop(params);
    (void)params.terminatedEvent.wait(5000);
    reader.join();
    store.setRecording(false);
    link.closePipes();
    status.show(elapsedUs(), recorded.blocks, lostPackets(), true);

    if (!started) throw CliError(kExitFailed, "the logger did not start sending");
    if (!recorded.ok())
        throw CliError(kExitFailed, std::string(writeCauseOf(recorded.error) == kWriteCauseDiskFull
                                                    ? "the disk is full"
                                                    : "writing the recording failed") +
                                        " (" + std::strerror(recorded.error) + "); '" + request.output +
                                        "' holds the " + std::to_string(recorded.blocks) + " blocks before");
    if (events.lost())
        throw CliError(kExitFailed, std::string("the logger was unplugged (connection lost on the ") +
                                        pipeName(events.lostPipe()) + " pipe); '" + request.output + "' holds the " +
                                        std::to_string(recorded.blocks) + " blocks before");
    return kExitOk;
}

}  // namespace kvx::cli
