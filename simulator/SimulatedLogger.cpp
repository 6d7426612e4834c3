/*
 * Plays the part of a USB logger in memory: host writes become settings, replies and interpreter
 * text, and host reads drain the matching ring. Nothing here runs in the background; the packets
 * due are worked out from the elapsed time when a call such as a DATA read asks for them, then
 * synthesised into a small FIFO or counted as lost. One mutex guards the state, and the methods
 * ending in Locked expect the caller to hold it. Blocked reads sleep on mChanged, so a change they
 * may be waiting for has to be followed by a notify.
 */
#include "simulator/SimulatedLogger.h"
#include "simulator/WaveformBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/LittleEndian.h"
#include "simulator/Elm327Interpreter.h"

namespace kvx::sim {

namespace lg = logger;

namespace {

constexpr double kSecondsPerSample = 1.0 / lg::kSampleRate;
// Volts of one reading step (one unit of the signed value v) in each range:
// the stored value is v x factor in 6.25 mV units, with factors 1, 2.5, 10, 25.
constexpr std::array<double, 5> kVoltsPerStep = {0.0, 0.00625, 0.015625, 0.0625, 0.15625};

// std::nearbyint (round half to even) without the library call, which costs
// more than the rest of a sample: below 2^52 adding and taking away 2^52 rounds
// in the default rounding mode; larger numbers are whole already.
double nearestWhole(double x) {
    // From 2^52 on, neighbouring doubles are 1 apart, so the addition itself drops the fraction:
    // 2.5 becomes 2 and 3.5 becomes 4. Negative values are mirrored first so that they round the
    // same way. Compiler options that let floating-point sums be reordered would cancel the two
    // steps and return x unrounded.
    constexpr double kTwo52 = 4503599627370496.0;
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // leaves here unchanged.
    if (!(std::abs(x) < kTwo52)) return x;
    return x >= 0.0 ? (x + kTwo52) - kTwo52 : -((-x + kTwo52) - kTwo52);
}

std::uint16_t readingOf(double volts, std::uint8_t rangeCode) {
    if (std::isnan(volts)) return lg::kReadingMidpoint;  // sums of infinite terms; nothing sensible to show
    const double steps = nearestWhole(volts / kVoltsPerStep[rangeCode]);
    const double reading = std::clamp(steps + lg::kReadingMidpoint, 0.0, static_cast<double>(lg::kReadingMax));
    return static_cast<std::uint16_t>(reading);
}

// 9-bit readings into one 4096-byte packet: per 64-byte chunk, 56 upper parts,
// 7 bytes of lowest bits, and the side-channel byte (set by the caller).
void packReadings(const std::uint16_t* __restrict readings, std::uint8_t* __restrict packet) {
    // A packet has 4096 / 64 = 64 chunks of 56 samples, 3584 in all. A reading of 257 is stored as
    // 128 in its upper byte and 1 in its low bit.
    for (std::size_t c = 0; c < lg::kChunksPerPacket; ++c) {
        const std::uint16_t* __restrict r = readings + c * lg::kSamplesPerChunk;
        std::uint8_t* __restrict chunk = packet + c * lg::kChunkSize;
        for (std::size_t s = 0; s < lg::kSamplesPerChunk; ++s) chunk[s] = static_cast<std::uint8_t>(r[s] >> 1);
        // Bit i of low-bits byte j belongs to sample 8 * j + i of the chunk.
        for (std::size_t j = 0; j < lg::kLowBitsBytes; ++j) {
            const std::uint16_t* g = r + 8 * j;
            chunk[lg::kLowBitsOffset + j] = static_cast<std::uint8_t>(
                (g[0] & 1u) | (g[1] & 1u) << 1 | (g[2] & 1u) << 2 | (g[3] & 1u) << 3 | (g[4] & 1u) << 4 |
                (g[5] & 1u) << 5 | (g[6] & 1u) << 6 | (g[7] & 1u) << 7);
        }
    }
}

}  // namespace

// Appends interpreter output to one of the logger's character rings; what does
// not fit is lost, as in a full device buffer.
class SimulatedLogger::QueueOutput final : public InterpreterOutput {
public:
    // The head is copied but the count is a reference, so appended characters show up in the
    // logger's own counter at once. The object is meant for a single interpreter call under the
    // mutex: if characters were taken from the ring meanwhile, the copied head would point to the
    // wrong place.
    QueueOutput(char* ring, std::size_t capacity, std::size_t head, std::size_t& count)
        : mRing(ring), mCapacity(capacity), mHead(head), mCount(count) {}
    void put(std::string_view text) override {
        for (char c : text) {
            if (mCount == mCapacity) return;
            mRing[(mHead + mCount) % mCapacity] = c;
            ++mCount;
        }
    }

private:
    char* mRing;
    std::size_t mCapacity;
    std::size_t mHead;
    std::size_t& mCount;
};

// The scenario has to be applied before the power-up, which takes the channel mode and ranges from
// mScenario and resets the interpreter. A null interpreter selects the built-in one.
SimulatedLogger::SimulatedLogger(Scenario scenario, std::unique_ptr<ObdInterpreter> interpreter)
    : mInterpreter(interpreter ? std::move(interpreter) : std::make_unique<Elm327Interpreter>()),
      mPowerOn(Clock::now()),
      mFifo(std::clamp<std::size_t>(scenario.fifoPackets, 1, kMaxFifoPackets)) {
    std::lock_guard lock(mMutex);
    applyScenarioLocked(scenario);
    powerUpLocked();
    mSpeed = scenario.speedFactor;
}

SimulatedLogger::~SimulatedLogger() = default;

// --- Presence -------------------------------------------------------------------

bool SimulatedLogger::isPlugged() const {
    std::lock_guard lock(mMutex);
    return mPlugged;
}

std::uint64_t SimulatedLogger::plugGeneration() const {
    std::lock_guard lock(mMutex);
    return mPlugGeneration;
}

// Bumping the generation lets a holder of an older number see that its connection is over, even
// after a replug. A second unplug in a row changes nothing and calls no listener. The wake-up
// makes blocked reads return DeviceGone instead of waiting for their deadline.
void SimulatedLogger::unplug() {
    {
        std::lock_guard lock(mMutex);
        if (!mPlugged) return;
        mPlugged = false;
        ++mPlugGeneration;
        stopStreamLocked();
        mReplyCount = 0;
        mObdCount = 0;
        mSideCount = 0;
    }
    mChanged.notify_all();
    notifyListeners();
}

// Channel mode and ranges return to the scenario's values, so settings the host had sent are gone.
// The packet number, sample clock and loss count carry on across the replug.
void SimulatedLogger::replug() {
    {
        std::lock_guard lock(mMutex);
        if (mPlugged) return;
        mPlugged = true;
        powerUpLocked();
    }
    mChanged.notify_all();
    notifyListeners();
}

int SimulatedLogger::addDeviceChangeListener(std::function<void()> listener) {
    std::lock_guard lock(mMutex);
    const int id = mNextListenerId++;
    mListeners.emplace_back(id, std::move(listener));
    return id;
}

void SimulatedLogger::removeDeviceChangeListener(int id) {
    std::lock_guard lock(mMutex);
    std::erase_if(mListeners, [id](const auto& entry) { return entry.first == id; });
}

// Works on a copy and calls the listeners with the mutex released. A listener may therefore query
// the logger, or add and remove listeners, without deadlocking or upsetting the loop.
void SimulatedLogger::notifyListeners() {
    std::vector<std::pair<int, std::function<void()>>> listeners;
    {
        std::lock_guard lock(mMutex);
        listeners = mListeners;
    }
    for (auto& [id, listener] : listeners)
        if (listener) listener();
}

// --- Scenario and settings ----------------------------------------------------------

void SimulatedLogger::applyScenarioLocked(const Scenario& scenario) {
    // Keeps the scenario for later power-ups and builds the signals from it. The number passed
    // with each channel's terms depends only on the channel index, and setSignal uses the same
    // formula, so a channel keeps its number when its signal is replaced.
    mScenario = scenario;
    mInterpreter->setVehicle(scenario.vehicle);
    for (std::size_t i = 0; i < mSignals.size(); ++i)
        mSignals[i] = ChannelSignal(scenario.channels[i].terms, 0x9E3779B9u + 0x1000193u * static_cast<std::uint32_t>(i));
}

// An invalid channel count or range code falls back to the maximum count or the 5 V code.
// mFifoHead is left alone, as any position will do for an empty ring; setScenario relies on that
// when it puts the FIFO count back.
void SimulatedLogger::powerUpLocked() {
    mChannelCount = lg::isValidChannelCount(mScenario.channelCount) ? mScenario.channelCount : lg::kMaxChannels;
    for (std::size_t i = 0; i < mRangeCodes.size(); ++i) {
        const std::uint8_t code = mScenario.channels[i].rangeCode;
        mRangeCodes[i] = code >= lg::kRangeCode02V && code <= lg::kRangeCode5V ? code : lg::kRangeCode5V;
    }
    mStreaming = false;
    mFifoCount = 0;
    mHeadOffset = 0;
    mSplitHeld = false;
    mReplyCount = 0;
    mObdCount = 0;
    mSideCount = 0;
    mKeptPids.fill(0);
    mNextPollPid = 0;
    mPacketsSincePoll = 0;
    mInterpreter->reset();
}

// Changes the scenario without interrupting a running stream. The speed is set before locking
// because setSpeedFactor takes the same non-recursive mutex. The FIFO is resized only when its
// depth really differs, since resizing throws away the queued packets.
void SimulatedLogger::setScenario(const Scenario& scenario) {
    setSpeedFactor(scenario.speedFactor);
    std::lock_guard lock(mMutex);
    if (mFifo.size() != std::clamp<std::size_t>(scenario.fifoPackets, 1, kMaxFifoPackets))
        resizeFifoLocked(scenario.fifoPackets);
    applyScenarioLocked(scenario);
    // powerUpLocked clears the stream state and the kept PIDs, so they are saved around it. Queued
    // replies and interpreter text are not saved and are dropped.
    const bool streaming = mStreaming;
    const auto pids = mKeptPids;
    const std::size_t fifo = mFifoCount;
    const std::uint32_t headOffset = mHeadOffset;
    const bool splitHeld = mSplitHeld;
    powerUpLocked();
    mStreaming = streaming;
    mKeptPids = pids;
    mFifoCount = fifo;
    mHeadOffset = headOffset;
    mSplitHeld = splitHeld;
}

Scenario SimulatedLogger::scenario() const {
    std::lock_guard lock(mMutex);
    return mScenario;
}

void SimulatedLogger::setSignal(int channel, std::vector<SignalTerm> terms) {
    if (channel < 0 || channel >= lg::kMaxChannels) return;
    std::lock_guard lock(mMutex);
    const auto i = static_cast<std::size_t>(channel);
    // Copied into the scenario before the move below empties the argument; scenario() then reports
    // the signal in use.
    mScenario.channels[i].terms = terms;
    mSignals[i] = ChannelSignal(std::move(terms), 0x9E3779B9u + 0x1000193u * static_cast<std::uint32_t>(i));
}

// The new interpreter has not seen the current vehicle, so it is handed over here. Null brings
// back the built-in one.
void SimulatedLogger::setInterpreter(std::unique_ptr<ObdInterpreter> interpreter) {
    std::lock_guard lock(mMutex);
    mInterpreter = interpreter ? std::move(interpreter) : std::make_unique<Elm327Interpreter>();
    mInterpreter->setVehicle(mScenario.vehicle);
}

// The function is called with mMutex held, so it must not call back into this logger. An empty
// function returns to the real clock.
void SimulatedLogger::setInterpreterClock(std::function<double()> seconds) {
    std::lock_guard lock(mMutex);
    mInterpreterClock = std::move(seconds);
}

double SimulatedLogger::speedFactor() const {
    std::lock_guard lock(mMutex);
    return mSpeed;
}

void SimulatedLogger::setSpeedFactor(double factor) {
    // The negated test also rejects NaN. A rejected factor leaves the present speed in force.
    if (!(factor > 0.0) || !std::isfinite(factor)) return;
    {
        std::lock_guard lock(mMutex);
        // Packets due so far are settled at the old speed, then counting restarts from now.
        // Without this, ten periods elapsed at factor 1 would turn into a hundred due packets on
        // switching to 10.
        if (mStreaming && !mUnpaced) {
            const auto now = Clock::now();
            catchUpLocked(now);
            mEpoch = now;
            mEpochPacket = mNextPacket;
        }
        mSpeed = factor;
    }
    // A waiting DATA read worked out its wake-up time with the old speed and must do so again.
    mChanged.notify_all();
}

// Without pacing, packets are made by reads and not by the clock, so mNextPacket can be far from
// what the elapsed time suggests. Restarting the epoch keeps the return to pacing from producing a
// burst or a long pause. Setting the same mode again leaves the epoch as it is.
void SimulatedLogger::setUnpaced(bool unpaced) {
    {
        std::lock_guard lock(mMutex);
        if (mUnpaced == unpaced) return;
        mUnpaced = unpaced;
        mEpoch = Clock::now();
        mEpochPacket = mNextPacket;
    }
    mChanged.notify_all();
}

void SimulatedLogger::setFifoPackets(std::size_t packets) {
    std::lock_guard lock(mMutex);
    resizeFifoLocked(packets);
}

// Packets due by now are first counted against the old depth. The queued ones are then dropped as
// lost, because slot positions are taken modulo the size and would not survive the change.
void SimulatedLogger::resizeFifoLocked(std::size_t packets) {
    packets = std::clamp<std::size_t>(packets, 1, kMaxFifoPackets);
    catchUpLocked(Clock::now());
    mLostPackets += mFifoCount;
    mFifoCount = 0;
    mFifoHead = 0;
    mHeadOffset = 0;
    // catchUpLocked stands still during a split. With the split packet dropped, pacing restarts
    // from now so that the stall is not booked as lost packets.
    if (mSplitHeld) {
        mSplitHeld = false;
        mEpoch = Clock::now();
        mEpochPacket = mNextPacket;
    }
    mFifo.resize(packets);
}

std::size_t SimulatedLogger::fifoPackets() const {
    std::lock_guard lock(mMutex);
    return mFifo.size();
}

void SimulatedLogger::setFaults(const Faults& faults) {
    {
        std::lock_guard lock(mMutex);
        mFaults = faults;
    }
    // Wakes a DATA read held back by dataStalled, so that it notices at once when the stall is
    // lifted.
    mChanged.notify_all();
}

Faults SimulatedLogger::faults() const {
    std::lock_guard lock(mMutex);
    return mFaults;
}

bool SimulatedLogger::isStreaming() const {
    std::lock_guard lock(mMutex);
    return mStreaming;
}

int SimulatedLogger::channelCount() const {
    std::lock_guard lock(mMutex);
    return mChannelCount;
}

std::uint8_t SimulatedLogger::rangeCode(int channel) const {
    std::lock_guard lock(mMutex);
    return channel >= 0 && channel < lg::kMaxChannels ? mRangeCodes[static_cast<std::size_t>(channel)] : 0;
}

std::uint16_t SimulatedLogger::dividerWord() const {
    std::lock_guard lock(mMutex);
    return dividerWordLocked();
}

// Each channel's field holds its range code minus 1, with the first channel in the lowest bits.
// Codes 1 to 4 thus become 0 to 3; a code of 0 would wrap and spill into the other fields.
std::uint16_t SimulatedLogger::dividerWordLocked() const {
    std::uint16_t word = 0;
    for (std::size_t i = 0; i < mRangeCodes.size(); ++i)
        word |= static_cast<std::uint16_t>((mRangeCodes[i] - 1u) << (lg::kDividerBitsPerChannel * i));
    return word;
}

std::array<std::uint8_t, lg::kObdSelectionPids> SimulatedLogger::keptPids() const {
    std::lock_guard lock(mMutex);
    return mKeptPids;
}

std::uint64_t SimulatedLogger::packetsProduced() const {
    std::lock_guard lock(mMutex);
    // Includes packets that were skipped because the FIFO was full, as skipPacketsLocked advances
    // the same number.
    return mNextPacket;
}

std::uint64_t SimulatedLogger::packetsLost() const {
    std::lock_guard lock(mMutex);
    // Counts packets that found the FIFO full as well as those discarded by a stop, an unplug or a
    // resize.
    return mLostPackets;
}

std::uint64_t SimulatedLogger::packetsSplit() const {
    std::lock_guard lock(mMutex);
    return mSplitPackets;
}

// --- Host writes --------------------------------------------------------------------

HostResult SimulatedLogger::hostWrite(int endpoint, const std::uint8_t* data, std::uint32_t length,
                                      std::uint32_t /*timeoutMs*/) {
    // Writes finish at once, so the timeout has no effect. Ok with the full length means only that
    // the transfer was taken: a malformed or unknown record gets the same answer and shows up
    // merely as a missing reply.
    if (endpoint < 1 || endpoint > 3 || (data == nullptr && length > 0)) return {HostResult::Status::Invalid, 0};
    {
        std::lock_guard lock(mMutex);
        if (!mPlugged) return {HostResult::Status::DeviceGone, 0};
        if (endpoint == lg::endpointNumber(lg::Pipe::Cmd))
            handleCmdLocked(data, length);
        else if (endpoint == lg::endpointNumber(lg::Pipe::Obd))
            handleObdLocked(data, length);
        // The DATA pipe takes nothing from the host; its writes are accepted and ignored.
    }
    mChanged.notify_all();
    return {HostResult::Status::Ok, length};
}

// Handles one record per write, chosen by its first byte; bytes beyond that record are ignored.
// Records that are too short or have arguments out of range change nothing.
void SimulatedLogger::handleCmdLocked(const std::uint8_t* data, std::uint32_t length) {
    if (length == 0) return;
    switch (data[0]) {
    case lg::kCmdStream:
        if (length < lg::kStreamCommandLength) return;
        if (data[1] != 0) {
            startStreamLocked(Clock::now());
        } else {
            catchUpLocked(Clock::now());  // what was sampled up to now, then nothing more
            stopStreamLocked();
        }
        return;
    case lg::kCmdChannelMode:
        // Applies from the next packet produced; packets already in the FIFO keep the interleaving
        // they were made with.
        if (length >= lg::kChannelModeCommandLength && lg::isValidChannelCount(data[1])) mChannelCount = data[1];
        return;
    case lg::kCmdChannelRange:
        // Channels count from 1 on the wire and from 0 in the array, so a record for channel 1
        // sets mRangeCodes[0].
        if (length >= lg::kChannelRangeCommandLength && data[1] >= 1 && data[1] <= lg::kMaxChannels &&
            data[2] >= lg::kRangeCode02V && data[2] <= lg::kRangeCode5V)
            mRangeCodes[data[1] - 1u] = data[2];
        return;
    // After the echoed request byte come the high and low version bytes: 0x0205 is sent as 2, 5.
    case lg::kReqFirmwareVersion: {
        const std::uint8_t reply[lg::kFirmwareVersionReplyLength] = {
            lg::kReqFirmwareVersion, static_cast<std::uint8_t>(mScenario.firmwareVersion >> 8),
            static_cast<std::uint8_t>(mScenario.firmwareVersion)};
        queueReplyLocked(reply, sizeof reply);
        return;
    }
    case lg::kReqChannelDividers: {
        if (length < lg::kChannelDividersRequestLength || data[1] != lg::kReqChannelDividersArg) return;
        std::uint8_t reply[lg::kChannelDividersReplyLength] = {lg::kReqChannelDividers, 0, 0};
        le::putU16(reply + 1, dividerWordLocked());
        queueReplyLocked(reply, sizeof reply);
        return;
    }
    case lg::kReqSerialNumber: {
        if (length < lg::kSerialNumberRequestLength || data[1] != lg::kReqSerialNumberArg) return;
        std::uint8_t reply[lg::kSerialNumberReplyLength] = {lg::kReqSerialNumber, 0};
        // A longer serial number is cut to the text field; after a shorter one the rest of the
        // field stays zero from the initialiser.
        const std::size_t n = std::min(mScenario.serialNumber.size(), lg::kSerialNumberTextLength);
        std::memcpy(reply + lg::kSerialNumberTextOffset, mScenario.serialNumber.data(), n);
        queueReplyLocked(reply, sizeof reply);
        return;
    }
    default:
        return;  // the logger ignores records it does not know
    }
}

// Faults are applied when a reply is queued, so changing them later does not affect replies
// already waiting. With 5 bytes missing, a 3-byte reply gets length 0 instead of wrapping round;
// it still takes a slot and is read as Ok with no bytes.
void SimulatedLogger::queueReplyLocked(const std::uint8_t* bytes, std::uint32_t length) {
    if (mReplyCount == kReplySlots) return;  // the host is not reading its replies; drop the newest
    Reply& reply = mReplies[(mReplyHead + mReplyCount) % kReplySlots];
    std::memcpy(reply.bytes.data(), bytes, length);
    reply.length = length > mFaults.replyBytesMissing ? length - mFaults.replyBytesMissing : 0;
    if (mFaults.wrongEcho) reply.bytes[0] = static_cast<std::uint8_t>(reply.bytes[0] ^ 0x5A);
    ++mReplyCount;
}

void SimulatedLogger::handleObdLocked(const std::uint8_t* data, std::uint32_t length) {
    if (length < lg::kObdHeaderBytes) return;
    if (data[0] == lg::kObdRequest) {
        // Takes the smaller of the announced text length and what really arrived: a header
        // announcing 10 characters in a 6-byte write yields 4.
        const std::uint32_t n = std::min<std::uint32_t>(data[1], length - lg::kObdHeaderBytes);
        if (mFaults.silentInterpreter) return;
        QueueOutput out(mObdQueue.data(), mObdQueue.size(), mObdHead, mObdCount);
        mInterpreter->receive(std::string_view(reinterpret_cast<const char*>(data + lg::kObdHeaderBytes), n),
                               obdSecondsLocked(), out);
    } else if (data[0] == lg::kObdSelection && length >= lg::kObdSelectionLength) {
        // A zero entry in the selection is an empty slot, which pollObdLocked passes over.
        std::memcpy(mKeptPids.data(), data + lg::kObdHeaderBytes, lg::kObdSelectionPids);
        mNextPollPid = 0;
        mPacketsSincePoll = kPollIntervalPackets;  // poll at the next packet
    }
}

// Interpreter time for requests is real time, untouched by the speed factor, and runs on across a
// replug. Polls for the side channel use sample time instead.
double SimulatedLogger::obdSecondsLocked() const {
    if (mInterpreterClock) return mInterpreterClock();
    return std::chrono::duration<double>(Clock::now() - mPowerOn).count();
}

// --- Stream ------------------------------------------------------------------------------

void SimulatedLogger::startStreamLocked(Clock::time_point now) {
    if (mStreaming) return;
    mStreaming = true;
    mEpoch = now;
    mEpochPacket = mNextPacket;
}

void SimulatedLogger::stopStreamLocked() {
    // Packets still in the FIFO, a partly read one included, are discarded with
    // the stream; they count as lost. The next stream starts on a packet boundary.
    mLostPackets += mFifoCount;
    mFifoCount = 0;
    mHeadOffset = 0;
    mSplitHeld = false;
    mStreaming = false;
}

// A packet is ready only when its last sample has been taken, hence the + 1. With epoch packet 100
// and next packet 103, that is four periods after the epoch.
SimulatedLogger::Clock::time_point SimulatedLogger::nextPacketTimeLocked() const {
    const double periodUs = static_cast<double>(lg::kPacketDurationUs) / mSpeed;
    const double offsetUs = static_cast<double>(mNextPacket + 1 - mEpochPacket) * periodUs;
    return mEpoch + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(offsetUs));
}

// Brings the FIFO up to the given time. With epoch and next packet both 100, 7.3 periods elapsed
// and an empty FIFO of 4, packets up to 106 are due: 100 to 103 are made and 104 to 106 are lost.
// The oldest data is kept, as the logger cannot overwrite what is queued. Counting from the epoch
// rather than from the last call keeps rounding errors from adding up.
void SimulatedLogger::catchUpLocked(Clock::time_point now) {
    if (!mStreaming || mUnpaced || mSplitHeld) return;
    const double elapsedUs = std::chrono::duration<double, std::micro>(now - mEpoch).count();
    const double periodUs = static_cast<double>(lg::kPacketDurationUs) / mSpeed;
    const auto due = mEpochPacket + static_cast<std::uint64_t>(std::max(0.0, elapsedUs / periodUs));
    while (mNextPacket < due && mFifoCount < mFifo.size()) {
        producePacketLocked(mFifo[(mFifoHead + mFifoCount) % mFifo.size()].data());
        ++mFifoCount;
    }
    if (mNextPacket < due) {
        const std::uint64_t lost = due - mNextPacket;
        skipPacketsLocked(lost);
        mLostPackets += lost;
    }
}

void SimulatedLogger::skipPacketsLocked(std::uint64_t count) {
    // The inputs were sampled all the same: time and the channel counters move on.
    const auto n = static_cast<std::uint64_t>(mChannelCount);
    // In 8-channel mode, 3 skipped packets move the clock by 3 * 3584 = 10752 samples and each
    // channel counter by 1344. The host can therefore see the gap as a jump in a sequence signal.
    mSampleClock += count * lg::kSamplesPerPacket;
    for (std::uint64_t i = 0; i < n; ++i) mChannelCounters[i] += count * (lg::kSamplesPerPacket / n);
    mNextPacket += count;
    mPacketsSincePoll += static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kPollIntervalPackets));
}

// Builds the next packet in the given slot. The sample clock must not move until all channels are
// done, since their sample times are derived from it.
void SimulatedLogger::producePacketLocked(std::uint8_t* out) {
    const auto n = static_cast<std::size_t>(mChannelCount);
    for (std::size_t ch = 0; ch < n; ++ch) {
        // Channel ch holds samples ch, ch + n, ch + 2n, ... of the packet.
        if (mSignals[ch].isSequence()) {
            // The counter value is reduced once per packet and then stepped with a wrap, which
            // spares a division for each sample. Range codes do not affect this signal.
            std::uint16_t reading = sequenceReading(mChannelCounters[ch]);
            for (std::size_t k = ch; k < lg::kSamplesPerPacket; k += n) {
                mReadings[k] = reading;
                if (++reading == kSequenceModulus) reading = 0;
            }
        } else {
            const std::size_t count = lg::kSamplesPerPacket / n;
            // Times come from the whole-number sample clock, so they do not drift. With 8
            // channels, value 2 of channel 3 is sample 3 + 2 * 8 = 19 of the packet.
            for (std::size_t i = 0; i < count; ++i)
                mSampleTimes[i] = static_cast<double>(mSampleClock + ch + i * n) * kSecondsPerSample;
            mSignals[ch].voltsAt(mSampleTimes.data(), count, mSampleVolts.data());
            const std::uint8_t range = mRangeCodes[ch];
            std::uint16_t* readings = mReadings.data() + ch;
            // The batch routine returns how many values it has converted, and readingOf finishes
            // the remainder. The stride n keeps both within this channel's interleaved places.
            for (std::size_t i = batch::readings(mSampleVolts.data(), count, kVoltsPerStep[range], readings, n);
                 i < count; ++i)
                readings[i * n] = readingOf(mSampleVolts[i], range);
        }
        mChannelCounters[ch] += lg::kSamplesPerPacket / n;
    }
    mSampleClock += lg::kSamplesPerPacket;
    ++mNextPacket;
    packReadings(mReadings.data(), out);

    // Polling comes before the side bytes are filled in, so a fresh answer can start in this very
    // packet.
    if (++mPacketsSincePoll >= kPollIntervalPackets) pollObdLocked();
    // One character goes out per chunk, at most 64 per packet. The byte is written even when idle,
    // because packReadings leaves it alone and a reused FIFO slot still holds its old content.
    for (std::size_t c = 0; c < lg::kChunksPerPacket; ++c) {
        std::uint8_t side = 0;
        if (mSideCount > 0) {
            side = static_cast<std::uint8_t>(mSideQueue[mSideHead]);
            mSideHead = (mSideHead + 1) % mSideQueue.size();
            --mSideCount;
        }
        out[c * lg::kChunkSize + lg::kSideChannelOffset] = side;
    }
}

void SimulatedLogger::pollObdLocked() {
    // One kept PID per poll, in turn; nothing while the previous answer is still
    // being sent or nothing is selected.
    if (mSideCount > lg::kChunksPerPacket) return;
    // Tries each slot once at most, so an empty selection ends the loop. The packet counter is
    // reset only when a PID is found; after a busy side queue or an empty selection, the next
    // packet tries again.
    for (std::size_t tries = 0; tries < mKeptPids.size(); ++tries) {
        const std::uint8_t pid = mKeptPids[mNextPollPid];
        mNextPollPid = (mNextPollPid + 1) % mKeptPids.size();
        if (pid == 0) continue;
        mPacketsSincePoll = 0;
        if (mFaults.silentInterpreter) return;
        QueueOutput out(mSideQueue.data(), mSideQueue.size(), mSideHead, mSideCount);
        mInterpreter->poll(pid, static_cast<double>(mSampleClock) * kSecondsPerSample, out);
        return;
    }
}

// --- Host reads ----------------------------------------------------------------------------

HostResult SimulatedLogger::hostRead(int endpoint, std::uint8_t* buffer, std::uint32_t length,
                                     std::uint32_t timeoutMs) {
    if (endpoint < 1 || endpoint > 3 || (buffer == nullptr && length > 0)) return {HostResult::Status::Invalid, 0};
    // The deadline is fixed before locking, so time spent waiting for the mutex counts towards the
    // timeout. A timeout of 0 means a single look without waiting.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool wait = timeoutMs > 0;
    std::unique_lock lock(mMutex);
    if (endpoint == lg::endpointNumber(lg::Pipe::Cmd)) return readCmdLocked(lock, buffer, length, deadline, wait);
    if (endpoint == lg::endpointNumber(lg::Pipe::Data)) return readDataLocked(lock, buffer, length, deadline, wait);
    return readObdLocked(lock, buffer, length, deadline, wait);
}

HostResult SimulatedLogger::readCmdLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer,
                                          std::uint32_t length, Clock::time_point deadline, bool wait) {
    for (;;) {
        if (!mPlugged) return {HostResult::Status::DeviceGone, 0};
        if (mReplyCount > 0) {
            const Reply& reply = mReplies[mReplyHead];
            const std::uint32_t n = std::min(length, reply.length);
            std::memcpy(buffer, reply.bytes.data(), n);
            // The reply is removed whole: what does not fit in the caller's buffer is gone and
            // does not turn up in the next read.
            mReplyHead = (mReplyHead + 1) % kReplySlots;
            --mReplyCount;
            return {HostResult::Status::Ok, n};
        }
        if (!wait || mChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A reply or an unplug may have arrived just as the wait ran out; it takes precedence
            // over the timeout.
            if (mReplyCount > 0 || !mPlugged) continue;
            return {HostResult::Status::Timeout, 0};
        }
    }
}

// Packets keep falling due while dataStalled holds back delivery, so a long stall overruns the
// FIFO as a late host would.
HostResult SimulatedLogger::readDataLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer,
                                           std::uint32_t length, Clock::time_point deadline, bool wait) {
    for (;;) {
        if (!mPlugged) return {HostResult::Status::DeviceGone, 0};
        const auto now = Clock::now();
        catchUpLocked(now);
        if (mStreaming && !mFaults.dataStalled) {
            if (mUnpaced && mFifoCount == 0) {
                // Without pacing the read itself makes the packet, one at a time and only when the
                // FIFO is empty, so nothing is lost to overrun.
                producePacketLocked(mFifo[mFifoHead].data());
                mFifoCount = 1;
            }
            if (mFifoCount > 0) return deliverDataLocked(buffer, length, now);
        }
        if (!wait || now >= deadline) return {HostResult::Status::Timeout, 0};
        Clock::time_point until = deadline;
        // No notify announces that a packet has fallen due, so the wait must end by itself at that
        // time. The loop then calls catchUpLocked, which produces it.
        if (mStreaming && !mUnpaced && !mFaults.dataStalled) until = std::min(until, nextPacketTimeLocked());
        mChanged.wait_until(lock, until);
    }
}

// Hands out bytes from the oldest packet only, so one transfer never spans two packets. With
// 512-byte buffers a packet takes eight reads, and mHeadOffset remembers the place between them.
HostResult SimulatedLogger::deliverDataLocked(std::uint8_t* buffer, std::uint32_t length, Clock::time_point now) {
    const std::uint8_t* packet = mFifo[mFifoHead].data();
    // A short packet ends its transfer: the rest of it is never sent.
    std::uint32_t end = static_cast<std::uint32_t>(lg::kPacketSize);
    if (mFaults.dataPacketBytes > 0 && mFaults.dataPacketBytes < lg::kPacketSize) end = mFaults.dataPacketBytes;
    // More may already have been sent than the shortened length allows, for example after a split.
    // The full size is used then, as the subtraction below would otherwise wrap.
    if (end <= mHeadOffset) end = static_cast<std::uint32_t>(lg::kPacketSize);
    if (mHeadOffset == 0) {
        ++mPacketsStarted;
        const std::uint32_t split = mFaults.dataSplitBytes;
        const std::uint32_t every = mFaults.dataSplitEvery > 0 ? mFaults.dataSplitEvery : 1;
        // With a split of 100 and every 3, the packets started as number 3, 6, 9 and so on are
        // cut. The read reports Timeout together with 100 valid bytes, and the following reads
        // supply the rest of the same packet.
        if (split > 0 && split < lg::kPacketSize && split < length && mPacketsStarted % every == 0) {
            std::memcpy(buffer, packet, split);
            mHeadOffset = split;
            mSplitHeld = true;
            ++mSplitPackets;
            return {HostResult::Status::Timeout, split};
        }
    }
    const std::uint32_t n = std::min(length, end - mHeadOffset);
    std::memcpy(buffer, packet + mHeadOffset, n);
    mHeadOffset += n;
    // The slot is freed only now, so a partly read packet still takes up FIFO room and counts as
    // lost if the stream stops.
    if (mHeadOffset == end) {
        mFifoHead = (mFifoHead + 1) % mFifo.size();
        --mFifoCount;
        mHeadOffset = 0;
        if (mSplitHeld) {
            // The stall is over: pacing goes on from now, with nothing lost.
            mSplitHeld = false;
            mEpoch = now;
            mEpochPacket = mNextPacket;
        }
    }
    return {HostResult::Status::Ok, n};
}

HostResult SimulatedLogger::readObdLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer,
                                          std::uint32_t length, Clock::time_point deadline, bool wait) {
    for (;;) {
        if (!mPlugged) return {HostResult::Status::DeviceGone, 0};
        if (!mFaults.silentInterpreter) {  // a slow answer may be due by now
            QueueOutput out(mObdQueue.data(), mObdQueue.size(), mObdHead, mObdCount);
            mInterpreter->advance(obdSecondsLocked(), out);
        }
        if (mObdCount > 0 && length >= lg::kObdHeaderBytes) {
            // Two bytes of the buffer go to the header, so a 12-byte read carries at most 10
            // characters. Text that does not fit stays queued for the next read, unlike a reply on
            // the CMD pipe.
            const std::size_t room = std::min<std::size_t>(length, lg::kObdPacketMax) - lg::kObdHeaderBytes;
            const std::size_t n = std::min(room, mObdCount);
            for (std::size_t i = 0; i < n; ++i) {
                buffer[lg::kObdHeaderBytes + i] = static_cast<std::uint8_t>(mObdQueue[mObdHead]);
                mObdHead = (mObdHead + 1) % mObdQueue.size();
            }
            mObdCount -= n;
            // The two header bytes carry no text for the host; the logger puts
            // the packet type and the text length there.
            buffer[0] = lg::kObdRequest;
            buffer[1] = static_cast<std::uint8_t>(n);
            return {HostResult::Status::Ok, static_cast<std::uint32_t>(n + lg::kObdHeaderBytes)};
        }
        if (!wait || mChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            // The length test must match the one above. Without it, a buffer too small for the
            // header would loop here for as long as text is queued, instead of timing out.
            if ((mObdCount > 0 && length >= lg::kObdHeaderBytes) || !mPlugged) continue;
            return {HostResult::Status::Timeout, 0};
        }
    }
}

}  // namespace kvx::sim
