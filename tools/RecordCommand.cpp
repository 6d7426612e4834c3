/*
 * Records the logger's sample stream, or a simulated one, into a file without a screen. Data goes
 * from the link's reader through the packet ring and the converter into the sample store, and the
 * recording thread appends the store's blocks to the file. The calling thread sets this chain up
 * from the receiving end, starts the stream last, then only polls counters and flags. Every way
 * out of the polling loop goes through the same shutdown, and only afterwards is the outcome
 * turned into an exit code or an error.
 */
#include "tools/RecordCommand.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "acquisition/AcquisitionSequence.h"
#include "acquisition/PacketRing.h"
#include "acquisition/SampleStore.h"
#include "app/LaunchBackend.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "export/CliError.h"
#include "export/StopSignals.h"
#include "graph/DefaultChannelRecords.h"
#include "platform/MemoryStatus.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "simulator/SimulatedBackend.h"
#include "tools/ConsolePrompts.h"
#include "tools/TimeText.h"

namespace kvx::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Also the polling step of the recording loop: a stop request, a time limit, a write error or an
// unplug is noticed up to about this much late.
constexpr auto kStatusInterval = std::chrono::milliseconds(100);

void checkRequest(const RecordRequest& request) {
    // A negative count becomes a huge unsigned number, -1 for example 4294967295, and so cannot
    // pass for 1, 2, 4 or 8.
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
    // The test is on stderr, where the line is written; redirecting stdout does not change how it
    // is shown.
    StatusLine() : mTerminal(::isatty(STDERR_FILENO) == 1) {}
    void show(std::uint64_t elapsedUs, std::uint64_t blocks, std::uint64_t lost, bool last) {
        const Clock::time_point now = Clock::now();
        // The loop calls this about ten times a second; away from a terminal most calls end here,
        // but the last one is always printed.
        if (!last && !mTerminal && now - mLast < std::chrono::seconds(1)) return;
        mLast = now;
        // The first ten characters of the clock text keep tenths of a second: 90500000
        // microseconds show as "00:01:30.5". On a terminal the carriage return goes back to the
        // line's start, and only the last call ends the line.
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
    // The link works on the backend, prompts and events by reference or pointer; they are declared
    // before it and so are destroyed after it.
    DeviceLink link(*launch.backend, prompts, &events);
    if (!link.isLibraryLoaded()) throw CliError(kExitFailed, "the USB library cannot be used");
    if (!link.isDevicePresent()) throw CliError(kExitFailed, "no KVX-4100 logger is attached");
    if (link.openPipes() != DeviceLink::kOpened) throw CliError(kExitFailed, "the logger's pipes cannot be opened");
    CommandProtocol protocol(link, prompts);

    ProcMemoryStatus memory;
    SampleStore store(memory, prompts, events);
    if (!store.hasRing()) throw CliError(kExitFailed, "not enough free memory for the sample ring");
    const int channels = request.channels.value_or(logger::kMaxChannels);
    // The logger is asked first, and the store is changed only if it agreed; both must use the
    // same count for the samples to be decoded rightly.
    if (!protocol.setChannelMode(channels) || !store.setChannelCount(channels))
        throw CliError(kExitFailed, "the logger refused the channel mode " + std::to_string(channels));
    std::uint16_t dividerWord = 0;
    if (!protocol.getChannelDividers(dividerWord))
        throw CliError(kExitFailed, "the logger's input ranges cannot be read");
    // The same word sets the decoder's ranges here and the channel records of the file's header
    // below, so the two agree.
    store.decoderRanges().setFromDividerWord(dividerWord);

    std::atomic<bool> repaint{false};
    StoreConvertTarget target(store, repaint);
    AcquisitionSequence sequence;
    // The reader runs before the stream is started, so that it is already waiting when the first
    // packets arrive.
    sequence.startReader(link, target, store.needRecordEvent(), &prompts);

    // The program's recording: the file exists from here on, and is a valid
    // recording from its header on; the recording thread appends what arrives.
    RecordingFiles files(store, events);
    const RecordingHeader header =
        RecordingHeader::of(static_cast<std::uint32_t>(channels), defaultChannelRecords(dividerWord),
                             std::array<ObdPanelDefinition, 8>{});
    switch (files.startRecording(request.output, header)) {
        case RecordingFiles::StartStatus::createFailed:
            // A file that cannot be created counts as bad input, a wrong path for instance; a
            // header that cannot be written is a failure of the run.
            throw badInput("cannot create '" + request.output + "': " + std::strerror(files.startError()));
        case RecordingFiles::StartStatus::headerFailed:
            throw CliError(kExitFailed,
                           "writing '" + request.output + "' failed: " + std::strerror(files.startError()));
        case RecordingFiles::StartStatus::started: break;
    }
    const RecordThreadParams& recorder = store.recordThreadParams();

    // The ring belongs to the whole program and its counter is not reset here, so only the
    // difference from this moment counts as lost.
    const std::uint64_t droppedBefore = PacketRing::program().droppedPackets();
    const auto lostPackets = [&] {
        std::uint64_t lost = PacketRing::program().droppedPackets() - droppedBefore;
        if (launch.simulated) lost += launch.simulated->logger().packetsLost();
        return lost;
    };
    // A refused start does not throw yet: the loop is skipped, the shutdown below still runs, and
    // the error follows after it.
    const bool started = sequence.start(protocol);
    const Clock::time_point start = Clock::now();
    const auto elapsedUs = [&] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    };
    // In microseconds, to compare with elapsedUs: 2.5 s becomes 2500000.
    const auto limitUs =
        request.seconds ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(*request.seconds * 1e6)) : std::nullopt;
    StatusLine status;
    while (started && !stopRequested() && !events.lost() && recorder.writeError.load() == 0) {
        if (limitUs && elapsedUs() >= *limitUs) break;
        status.show(elapsedUs(), recorder.written.load(), lostPackets(), false);
        std::this_thread::sleep_for(kStatusInterval);
    }

    // Stop the stream, let the converter empty the packet ring, write what is left.
    if (events.lost() || !sequence.stop(protocol, nullptr)) sequence.settle(nullptr);
    std::uint32_t unrecorded = 0;
    (void)files.stopRecording(unrecorded);
    // The reader ends only after the recording is closed, and the pipes it reads from are closed
    // after that.
    sequence.stopReader(nullptr);
    link.closePipes();
    // Read after the recording has stopped, so the count includes the blocks written during the
    // shutdown; the messages below use it.
    const std::uint64_t blocks = recorder.written.load();
    const int writeError = recorder.writeError.load();
    status.show(elapsedUs(), blocks, lostPackets(), true);

    if (!started) throw CliError(kExitFailed, "the logger did not start sending");
    // A write error is reported ahead of an unplug when both happened, as only the first matching
    // error is thrown.
    if (writeError != 0)
        throw CliError(kExitFailed, std::string(writeCauseOf(writeError) == kWriteCauseDiskFull
                                                    ? "the disk is full"
                                                    : "writing the recording failed") +
                                        " (" + std::strerror(writeError) + "); '" + request.output +
                                        "' holds the " + std::to_string(blocks) + " blocks before");
    if (events.lost())
        throw CliError(kExitFailed, std::string("the logger was unplugged (connection lost on the ") +
                                        pipeName(events.lostPipe()) + " pipe); '" + request.output + "' holds the " +
                                        std::to_string(blocks) + " blocks before");
    // Reaching the time limit and a stop by the user both count as success.
    return kExitOk;
}

}  // namespace kvx::cli
