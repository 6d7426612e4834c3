#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/LoggerContract.h"
#include "simulator/ObdInterpreter.h"
#include "simulator/Scenario.h"
#include "simulator/Waveform.h"

namespace kvx::sim {

// Outcome of one host transfer on an endpoint.
struct HostResult {
    enum class Status {
        Ok,          // `bytes` moved (a read may be shorter than asked)
        Timeout,     // the time-out passed; `bytes` that arrived before it are in the buffer
        DeviceGone,  // the logger is unplugged
        Invalid,     // no such endpoint, or a null buffer
    };
    Status status = Status::Invalid;
    std::uint32_t bytes = 0;
    bool ok() const { return status == Status::Ok; }
};

// Faults the simulated logger can be told to show.
struct Faults {
    bool dataStalled = false;           // DATA reads time out (packets meanwhile overflow the FIFO)
    std::uint32_t dataPacketBytes = 0;  // non-zero: each DATA packet arrives cut to this many bytes
    // Non-zero (below 4096): a DATA packet arrives in two reads, as on a bulk
    // pipe whose transfer ends on its time-out part-way: the first read times
    // out after this many bytes, the next returns the rest of the packet. The
    // logger's clock holds meanwhile, so no packet is lost to the stall.
    std::uint32_t dataSplitBytes = 0;
    std::uint32_t dataSplitEvery = 1;   // with dataSplitBytes: every this many packets is split
    bool wrongEcho = false;             // byte 0 of every CMD reply is wrong
    std::uint32_t replyBytesMissing = 0;  // CMD replies lose this many bytes at their end
    bool silentInterpreter = false;     // the interpreter swallows requests and never answers
};

// The KVX-4100 logger, simulated at endpoint level: endpoint 1 CMD, 2 DATA,
// 3 OBD, each written (host to logger) and read (logger to host). All members
// are safe to call from several threads at once; a read blocks only its caller.
//
// DATA packets are produced on the monotonic clock, one per 7168 us divided by
// the speed factor, into a FIFO of kFifoPackets packets (setFifoPackets changes
// the depth); packets that find the FIFO full are lost, as on a device whose
// host does not keep up. In unpaced
// mode a packet is produced whenever the host reads and none is waiting.
class SimulatedLogger {
public:
    // The FIFO depth of the real logger, and the deepest one setFifoPackets takes.
    static constexpr std::size_t kFifoPackets = 4;
    static constexpr std::size_t kMaxFifoPackets = 16384;
    // The data-block PIDs are polled every this many packets (about 50 ms).
    static constexpr std::uint32_t kPollIntervalPackets = 7;
    static constexpr std::size_t kObdQueueBytes = 4096;
    static constexpr std::size_t kSideQueueBytes = 1024;

    explicit SimulatedLogger(Scenario scenario = Scenario::benchCar(),
                             std::unique_ptr<ObdInterpreter> interpreter = nullptr);
    ~SimulatedLogger();
    SimulatedLogger(const SimulatedLogger&) = delete;
    SimulatedLogger& operator=(const SimulatedLogger&) = delete;

    // --- Endpoints ------------------------------------------------------------
    // timeoutMs = 0: do not wait. Writes never wait; they fail only when unplugged.
    HostResult hostWrite(int endpoint, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs);
    // Returns at most one packet or reply, cut to `length`. DATA behaves like a
    // pipe: what a read leaves of a packet comes with the next read.
    HostResult hostRead(int endpoint, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs);

    // --- Presence -------------------------------------------------------------
    bool isPlugged() const;
    // Unplug: every transfer fails as DeviceGone until replug; state is lost.
    void unplug();
    // Replug: the logger powers up again with the scenario's settings.
    void replug();
    // Counts unplugs, so a transport can tell handles opened before one.
    std::uint64_t plugGeneration() const;
    // Listeners run on the thread that unplugs or replugs, after the change.
    int addDeviceChangeListener(std::function<void()> listener);
    void removeDeviceChangeListener(int id);

    // --- Signals --------------------------------------------------------------
    // Takes a new scenario as if powered up with it: identity, channel mode,
    // ranges and signals (the stream and the kept PIDs stay as they are).
    void setScenario(const Scenario& scenario);
    Scenario scenario() const;
    // Replaces one input's signal (channel 0..7), keeping everything else.
    void setSignal(int channel, std::vector<SignalTerm> terms);

    // Puts another interpreter in the logger (null: the ELM327 stand-in). Its
    // output still waiting for the host is kept.
    void setInterpreter(std::unique_ptr<ObdInterpreter> interpreter);
    // The running time the interpreter sees for requests (seconds since power-up
    // on the monotonic clock unless set), so tests can let slow answers come due
    // without waiting. Called under the logger's lock; must not call back.
    void setInterpreterClock(std::function<double()> seconds);

    // --- Pacing ---------------------------------------------------------------
    // 1 = real time; 10 = ten times as many packets per second. Must be > 0.
    void setSpeedFactor(double factor);
    double speedFactor() const;
    // Unpaced: packets are produced as fast as the host reads them, never lost.
    void setUnpaced(bool unpaced);
    // FIFO depth in packets, 1..kMaxFifoPackets (clipped). A deep FIFO lets a
    // test at a high speed factor check the host's data path rather than the
    // scheduler: a reader descheduled for a while then catches up with nothing
    // lost. Packets waiting in the FIFO are discarded (and counted as lost).
    void setFifoPackets(std::size_t packets);
    std::size_t fifoPackets() const;

    // --- Faults ---------------------------------------------------------------
    void setFaults(const Faults& faults);
    Faults faults() const;

    // --- Observation (tests, the program's simulation option) -----------------
    bool isStreaming() const;
    int channelCount() const;
    std::uint8_t rangeCode(int channel) const;  // 1..4
    std::uint16_t dividerWord() const;          // as the "F" reply carries it
    std::array<std::uint8_t, logger::kObdSelectionPids> keptPids() const;
    std::uint64_t packetsProduced() const;  // since power-up, lost ones included
    std::uint64_t packetsLost() const;      // produced but never delivered
    std::uint64_t packetsSplit() const;     // delivered in two reads by the dataSplitBytes fault

private:
    void resizeFifoLocked(std::size_t packets);  // mMutex held; waiting packets count as lost
    using Clock = std::chrono::steady_clock;
    class QueueOutput;

    struct Reply {
        std::array<std::uint8_t, logger::kSerialNumberReplyLength> bytes{};
        std::uint32_t length = 0;
    };
    static constexpr std::size_t kReplySlots = 8;

    void powerUpLocked();
    void applyScenarioLocked(const Scenario& scenario);
    void handleCmdLocked(const std::uint8_t* data, std::uint32_t length);
    void handleObdLocked(const std::uint8_t* data, std::uint32_t length);
    void queueReplyLocked(const std::uint8_t* bytes, std::uint32_t length);
    std::uint16_t dividerWordLocked() const;  // mMutex held
    void startStreamLocked(Clock::time_point now);
    void stopStreamLocked();
    // Produces every packet due by `now` (paced mode): into the FIFO while it
    // has room, lost otherwise.
    void catchUpLocked(Clock::time_point now);
    Clock::time_point nextPacketTimeLocked() const;
    void producePacketLocked(std::uint8_t* out);
    void skipPacketsLocked(std::uint64_t count);
    void pollObdLocked();
    double obdSecondsLocked() const;
    void notifyListeners();

    HostResult readCmdLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer, std::uint32_t length,
                             Clock::time_point deadline, bool wait);
    HostResult readDataLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer, std::uint32_t length,
                              Clock::time_point deadline, bool wait);
    // Hands (part of) the FIFO's oldest packet to a read; the FIFO is not empty.
    HostResult deliverDataLocked(std::uint8_t* buffer, std::uint32_t length, Clock::time_point now);
    HostResult readObdLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer, std::uint32_t length,
                             Clock::time_point deadline, bool wait);

    mutable std::mutex mMutex;  // guards every member below
    std::condition_variable mChanged;  // something a blocked read may wait for has changed

    Scenario mScenario;
    std::array<ChannelSignal, logger::kMaxChannels> mSignals;
    std::unique_ptr<ObdInterpreter> mInterpreter;
    std::function<double()> mInterpreterClock;
    const Clock::time_point mPowerOn;

    bool mPlugged = true;
    std::uint64_t mPlugGeneration = 0;
    Faults mFaults;

    // CMD state
    int mChannelCount = logger::kMaxChannels;
    std::array<std::uint8_t, logger::kMaxChannels> mRangeCodes{};
    std::array<Reply, kReplySlots> mReplies{};
    std::size_t mReplyHead = 0;
    std::size_t mReplyCount = 0;

    // DATA state
    bool mStreaming = false;
    double mSpeed = 1.0;
    bool mUnpaced = false;
    Clock::time_point mEpoch{};       // pacing origin of the current stream
    std::uint64_t mEpochPacket = 0;   // packet index at mEpoch
    std::uint64_t mNextPacket = 0;    // index of the next packet to produce
    std::uint64_t mLostPackets = 0;
    std::uint64_t mSampleClock = 0;   // samples produced since power-up (sets the signal time)
    std::array<std::uint64_t, logger::kMaxChannels> mChannelCounters{};  // samples per channel
    std::vector<std::array<std::uint8_t, logger::kPacketSize>> mFifo;  // allocated when the depth is set
    std::size_t mFifoHead = 0;
    std::size_t mFifoCount = 0;
    // Bytes of the oldest packet already read: like a pipe, a read that takes
    // less than a whole packet leaves the rest for the next read.
    std::uint32_t mHeadOffset = 0;
    std::uint64_t mPacketsStarted = 0;  // packets whose first byte was read (picks the split ones)
    bool mSplitHeld = false;            // a split packet waits for its rest: the pacing clock holds
    std::uint64_t mSplitPackets = 0;
    std::array<std::uint16_t, logger::kSamplesPerPacket> mReadings{};
    // One channel's sample times and input volts while a packet is made.
    std::array<double, logger::kSamplesPerPacket> mSampleTimes{};
    std::array<double, logger::kSamplesPerPacket> mSampleVolts{};

    // OBD state
    std::array<std::uint8_t, logger::kObdSelectionPids> mKeptPids{};
    std::size_t mNextPollPid = 0;
    std::uint32_t mPacketsSincePoll = 0;
    std::array<char, kObdQueueBytes> mObdQueue{};  // interpreter output for the OBD pipe
    std::size_t mObdHead = 0;
    std::size_t mObdCount = 0;
    std::array<char, kSideQueueBytes> mSideQueue{};  // poll output for the DATA side channel
    std::size_t mSideHead = 0;
    std::size_t mSideCount = 0;

    std::vector<std::pair<int, std::function<void()>>> mListeners;
    int mNextListenerId = 1;
};

}  // namespace kvx::sim
