#include "simulator/SimulatedLogger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/LittleEndian.h"
#include "simulator/MinimalObdInterpreter.h"

namespace kvx::sim {

namespace lg = logger;

namespace {

constexpr double kSecondsPerSample = 1.0 / lg::kSampleRate;
// Volts of one reading step (one unit of the signed value v) in each range:
// the stored value is v x factor in 6.25 mV units, with factors 1, 2.5, 10, 25.
constexpr std::array<double, 5> kVoltsPerStep = {0.0, 0.00625, 0.015625, 0.0625, 0.15625};

std::uint16_t readingOf(double volts, std::uint8_t rangeCode) {
    if (std::isnan(volts)) return lg::kReadingMidpoint;  // sums of infinite terms; nothing sensible to show
    const double steps = std::nearbyint(volts / kVoltsPerStep[rangeCode]);
    const double reading = std::clamp(steps + lg::kReadingMidpoint, 0.0, static_cast<double>(lg::kReadingMax));
    return static_cast<std::uint16_t>(reading);
}

// 9-bit readings into one 4096-byte packet: per 64-byte chunk, 56 upper parts,
// 7 bytes of lowest bits, and the side-channel byte (set by the caller).
void packReadings(const std::uint16_t* __restrict readings, std::uint8_t* __restrict packet) {
    for (std::size_t c = 0; c < lg::kChunksPerPacket; ++c) {
        const std::uint16_t* __restrict r = readings + c * lg::kSamplesPerChunk;
        std::uint8_t* __restrict chunk = packet + c * lg::kChunkSize;
        for (std::size_t s = 0; s < lg::kSamplesPerChunk; ++s) chunk[s] = static_cast<std::uint8_t>(r[s] >> 1);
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
    QueueOutput(char* ring, std::size_t capacity, std::size_t head, std::size_t& count)
        : m_ring(ring), m_capacity(capacity), m_head(head), m_count(count) {}
    void put(std::string_view text) override {
        for (char c : text) {
            if (m_count == m_capacity) return;
            m_ring[(m_head + m_count) % m_capacity] = c;
            ++m_count;
        }
    }

private:
    char* m_ring;
    std::size_t m_capacity;
    std::size_t m_head;
    std::size_t& m_count;
};

SimulatedLogger::SimulatedLogger(Scenario scenario, std::unique_ptr<ObdInterpreter> interpreter)
    : m_interpreter(interpreter ? std::move(interpreter) : std::make_unique<MinimalObdInterpreter>()),
      m_powerOn(Clock::now()) {
    std::lock_guard lock(m_mutex);
    applyScenarioLocked(scenario);
    powerUpLocked();
}

SimulatedLogger::~SimulatedLogger() = default;

// --- Presence -------------------------------------------------------------------

std::string SimulatedLogger::hardwareId() const { return "USB\\VID_04D8&PID_000C&REV_0100"; }

bool SimulatedLogger::isPlugged() const {
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

std::uint64_t SimulatedLogger::plugGeneration() const {
    std::lock_guard lock(m_mutex);
    return m_plugGeneration;
}

void SimulatedLogger::unplug() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_plugged) return;
        m_plugged = false;
        ++m_plugGeneration;
        stopStreamLocked();
        m_replyCount = 0;
        m_obdCount = 0;
        m_sideCount = 0;
    }
    m_changed.notify_all();
    notifyListeners();
}

void SimulatedLogger::replug() {
    {
        std::lock_guard lock(m_mutex);
        if (m_plugged) return;
        m_plugged = true;
        powerUpLocked();
    }
    m_changed.notify_all();
    notifyListeners();
}

int SimulatedLogger::addDeviceChangeListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void SimulatedLogger::removeDeviceChangeListener(int id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void SimulatedLogger::notifyListeners() {
    std::vector<std::pair<int, std::function<void()>>> listeners;
    {
        std::lock_guard lock(m_mutex);
        listeners = m_listeners;
    }
    for (auto& [id, listener] : listeners)
        if (listener) listener();
}

// --- Scenario and settings ----------------------------------------------------------

void SimulatedLogger::applyScenarioLocked(const Scenario& scenario) {
    m_scenario = scenario;
    for (std::size_t i = 0; i < m_signals.size(); ++i)
        m_signals[i] = ChannelSignal(scenario.channels[i].terms, 0x9E3779B9u + 0x1000193u * static_cast<std::uint32_t>(i));
}

void SimulatedLogger::powerUpLocked() {
    m_channelCount = lg::isValidChannelCount(m_scenario.channelCount) ? m_scenario.channelCount : lg::kMaxChannels;
    for (std::size_t i = 0; i < m_rangeCodes.size(); ++i) {
        const std::uint8_t code = m_scenario.channels[i].rangeCode;
        m_rangeCodes[i] = code >= lg::kRangeCode02V && code <= lg::kRangeCode5V ? code : lg::kRangeCode5V;
    }
    m_streaming = false;
    m_fifoCount = 0;
    m_replyCount = 0;
    m_obdCount = 0;
    m_sideCount = 0;
    m_keptPids.fill(0);
    m_nextPollPid = 0;
    m_packetsSincePoll = 0;
    m_interpreter->reset();
}

void SimulatedLogger::setScenario(const Scenario& scenario) {
    std::lock_guard lock(m_mutex);
    applyScenarioLocked(scenario);
    const bool streaming = m_streaming;
    const auto pids = m_keptPids;
    const std::size_t fifo = m_fifoCount;
    powerUpLocked();
    m_streaming = streaming;
    m_keptPids = pids;
    m_fifoCount = fifo;
}

Scenario SimulatedLogger::scenario() const {
    std::lock_guard lock(m_mutex);
    return m_scenario;
}

void SimulatedLogger::setSignal(int channel, std::vector<SignalTerm> terms) {
    if (channel < 0 || channel >= lg::kMaxChannels) return;
    std::lock_guard lock(m_mutex);
    const auto i = static_cast<std::size_t>(channel);
    m_scenario.channels[i].terms = terms;
    m_signals[i] = ChannelSignal(std::move(terms), 0x9E3779B9u + 0x1000193u * static_cast<std::uint32_t>(i));
}

void SimulatedLogger::setInterpreter(std::unique_ptr<ObdInterpreter> interpreter) {
    std::lock_guard lock(m_mutex);
    m_interpreter = interpreter ? std::move(interpreter) : std::make_unique<MinimalObdInterpreter>();
}

void SimulatedLogger::setSpeedFactor(double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor)) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_streaming && !m_unpaced) {
            const auto now = Clock::now();
            catchUpLocked(now);
            m_epoch = now;
            m_epochPacket = m_nextPacket;
        }
        m_speed = factor;
    }
    m_changed.notify_all();
}

void SimulatedLogger::setUnpaced(bool unpaced) {
    {
        std::lock_guard lock(m_mutex);
        if (m_unpaced == unpaced) return;
        m_unpaced = unpaced;
        m_epoch = Clock::now();
        m_epochPacket = m_nextPacket;
    }
    m_changed.notify_all();
}

void SimulatedLogger::setFaults(const Faults& faults) {
    {
        std::lock_guard lock(m_mutex);
        m_faults = faults;
    }
    m_changed.notify_all();
}

Faults SimulatedLogger::faults() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

bool SimulatedLogger::isStreaming() const {
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

int SimulatedLogger::channelCount() const {
    std::lock_guard lock(m_mutex);
    return m_channelCount;
}

std::uint8_t SimulatedLogger::rangeCode(int channel) const {
    std::lock_guard lock(m_mutex);
    return channel >= 0 && channel < lg::kMaxChannels ? m_rangeCodes[static_cast<std::size_t>(channel)] : 0;
}

std::uint16_t SimulatedLogger::dividerWord() const {
    std::lock_guard lock(m_mutex);
    std::uint16_t word = 0;
    for (std::size_t i = 0; i < m_rangeCodes.size(); ++i)
        word |= static_cast<std::uint16_t>((m_rangeCodes[i] - 1u) << (lg::kDividerBitsPerChannel * i));
    return word;
}

std::array<std::uint8_t, lg::kObdSelectionPids> SimulatedLogger::keptPids() const {
    std::lock_guard lock(m_mutex);
    return m_keptPids;
}

std::uint64_t SimulatedLogger::packetsProduced() const {
    std::lock_guard lock(m_mutex);
    return m_nextPacket;
}

std::uint64_t SimulatedLogger::packetsLost() const {
    std::lock_guard lock(m_mutex);
    return m_lostPackets;
}

// --- Host writes --------------------------------------------------------------------

HostResult SimulatedLogger::hostWrite(int endpoint, const std::uint8_t* data, std::uint32_t length,
                                      std::uint32_t /*timeoutMs*/) {
    if (endpoint < 1 || endpoint > 3 || (data == nullptr && length > 0)) return {HostResult::Status::Invalid, 0};
    {
        std::lock_guard lock(m_mutex);
        if (!m_plugged) return {HostResult::Status::DeviceGone, 0};
        if (endpoint == lg::endpointNumber(lg::Pipe::Cmd))
            handleCmdLocked(data, length);
        else if (endpoint == lg::endpointNumber(lg::Pipe::Obd))
            handleObdLocked(data, length);
        // The DATA pipe takes nothing from the host; its writes are accepted and ignored.
    }
    m_changed.notify_all();
    return {HostResult::Status::Ok, length};
}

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
        if (length >= lg::kChannelModeCommandLength && lg::isValidChannelCount(data[1])) m_channelCount = data[1];
        return;
    case lg::kCmdChannelRange:
        if (length >= lg::kChannelRangeCommandLength && data[1] >= 1 && data[1] <= lg::kMaxChannels &&
            data[2] >= lg::kRangeCode02V && data[2] <= lg::kRangeCode5V)
            m_rangeCodes[data[1] - 1u] = data[2];
        return;
    case lg::kReqFirmwareVersion: {
        const std::uint8_t reply[lg::kFirmwareVersionReplyLength] = {
            lg::kReqFirmwareVersion, static_cast<std::uint8_t>(m_scenario.firmwareVersion >> 8),
            static_cast<std::uint8_t>(m_scenario.firmwareVersion)};
        queueReplyLocked(reply, sizeof reply);
        return;
    }
    case lg::kReqChannelDividers: {
        if (length < lg::kChannelDividersRequestLength || data[1] != lg::kReqChannelDividersArg) return;
        std::uint16_t word = 0;
        for (std::size_t i = 0; i < m_rangeCodes.size(); ++i)
            word |= static_cast<std::uint16_t>((m_rangeCodes[i] - 1u) << (lg::kDividerBitsPerChannel * i));
        std::uint8_t reply[lg::kChannelDividersReplyLength] = {lg::kReqChannelDividers, 0, 0};
        le::putU16(reply + 1, word);
        queueReplyLocked(reply, sizeof reply);
        return;
    }
    case lg::kReqSerialNumber: {
        if (length < lg::kSerialNumberRequestLength || data[1] != lg::kReqSerialNumberArg) return;
        std::uint8_t reply[lg::kSerialNumberReplyLength] = {lg::kReqSerialNumber, 0};
        const std::size_t n = std::min(m_scenario.serialNumber.size(), lg::kSerialNumberTextLength);
        std::memcpy(reply + lg::kSerialNumberTextOffset, m_scenario.serialNumber.data(), n);
        queueReplyLocked(reply, sizeof reply);
        return;
    }
    default:
        return;  // the logger ignores records it does not know
    }
}

void SimulatedLogger::queueReplyLocked(const std::uint8_t* bytes, std::uint32_t length) {
    if (m_replyCount == kReplySlots) return;  // the host is not reading its replies; drop the newest
    Reply& reply = m_replies[(m_replyHead + m_replyCount) % kReplySlots];
    std::memcpy(reply.bytes.data(), bytes, length);
    reply.length = length > m_faults.replyBytesMissing ? length - m_faults.replyBytesMissing : 0;
    if (m_faults.wrongEcho) reply.bytes[0] = static_cast<std::uint8_t>(reply.bytes[0] ^ 0x5A);
    ++m_replyCount;
}

void SimulatedLogger::handleObdLocked(const std::uint8_t* data, std::uint32_t length) {
    if (length < lg::kObdHeaderBytes) return;
    if (data[0] == lg::kObdRequest) {
        const std::uint32_t n = std::min<std::uint32_t>(data[1], length - lg::kObdHeaderBytes);
        if (m_faults.silentInterpreter) return;
        QueueOutput out(m_obdQueue.data(), m_obdQueue.size(), m_obdHead, m_obdCount);
        m_interpreter->receive(std::string_view(reinterpret_cast<const char*>(data + lg::kObdHeaderBytes), n),
                               obdSecondsLocked(), out);
    } else if (data[0] == lg::kObdSelection && length >= lg::kObdSelectionLength) {
        std::memcpy(m_keptPids.data(), data + lg::kObdHeaderBytes, lg::kObdSelectionPids);
        m_nextPollPid = 0;
        m_packetsSincePoll = kPollIntervalPackets;  // poll at the next packet
    }
}

double SimulatedLogger::obdSecondsLocked() const {
    return std::chrono::duration<double>(Clock::now() - m_powerOn).count();
}

// --- Stream ------------------------------------------------------------------------------

void SimulatedLogger::startStreamLocked(Clock::time_point now) {
    if (m_streaming) return;
    m_streaming = true;
    m_epoch = now;
    m_epochPacket = m_nextPacket;
}

void SimulatedLogger::stopStreamLocked() {
    // Packets still in the FIFO are discarded with the stream; they count as lost.
    m_lostPackets += m_fifoCount;
    m_fifoCount = 0;
    m_streaming = false;
}

SimulatedLogger::Clock::time_point SimulatedLogger::nextPacketTimeLocked() const {
    const double periodUs = static_cast<double>(lg::kPacketDurationUs) / m_speed;
    const double offsetUs = static_cast<double>(m_nextPacket + 1 - m_epochPacket) * periodUs;
    return m_epoch + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(offsetUs));
}

void SimulatedLogger::catchUpLocked(Clock::time_point now) {
    if (!m_streaming || m_unpaced) return;
    const double elapsedUs = std::chrono::duration<double, std::micro>(now - m_epoch).count();
    const double periodUs = static_cast<double>(lg::kPacketDurationUs) / m_speed;
    const auto due = m_epochPacket + static_cast<std::uint64_t>(std::max(0.0, elapsedUs / periodUs));
    while (m_nextPacket < due && m_fifoCount < kFifoPackets) {
        producePacketLocked(m_fifo[(m_fifoHead + m_fifoCount) % kFifoPackets].data());
        ++m_fifoCount;
    }
    if (m_nextPacket < due) {
        const std::uint64_t lost = due - m_nextPacket;
        skipPacketsLocked(lost);
        m_lostPackets += lost;
    }
}

void SimulatedLogger::skipPacketsLocked(std::uint64_t count) {
    // The inputs were sampled all the same: time and the channel counters move on.
    const auto n = static_cast<std::uint64_t>(m_channelCount);
    m_sampleClock += count * lg::kSamplesPerPacket;
    for (std::uint64_t i = 0; i < n; ++i) m_channelCounters[i] += count * (lg::kSamplesPerPacket / n);
    m_nextPacket += count;
    m_packetsSincePoll += static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kPollIntervalPackets));
}

void SimulatedLogger::producePacketLocked(std::uint8_t* out) {
    const auto n = static_cast<std::size_t>(m_channelCount);
    for (std::size_t ch = 0; ch < n; ++ch) {
        // Channel ch holds samples ch, ch + n, ch + 2n, ... of the packet.
        if (m_signals[ch].isSequence()) {
            std::uint16_t reading = sequenceReading(m_channelCounters[ch]);
            for (std::size_t k = ch; k < lg::kSamplesPerPacket; k += n) {
                m_readings[k] = reading;
                if (++reading == kSequenceModulus) reading = 0;
            }
        } else {
            ChannelSignal& signal = m_signals[ch];
            const std::uint8_t range = m_rangeCodes[ch];
            for (std::size_t k = ch; k < lg::kSamplesPerPacket; k += n) {
                const double t = static_cast<double>(m_sampleClock + k) * kSecondsPerSample;
                m_readings[k] = readingOf(signal.volts(t), range);
            }
        }
        m_channelCounters[ch] += lg::kSamplesPerPacket / n;
    }
    m_sampleClock += lg::kSamplesPerPacket;
    ++m_nextPacket;
    packReadings(m_readings.data(), out);

    if (++m_packetsSincePoll >= kPollIntervalPackets) pollObdLocked();
    for (std::size_t c = 0; c < lg::kChunksPerPacket; ++c) {
        std::uint8_t side = 0;
        if (m_sideCount > 0) {
            side = static_cast<std::uint8_t>(m_sideQueue[m_sideHead]);
            m_sideHead = (m_sideHead + 1) % m_sideQueue.size();
            --m_sideCount;
        }
        out[c * lg::kChunkSize + lg::kSideChannelOffset] = side;
    }
}

void SimulatedLogger::pollObdLocked() {
    // One kept PID per poll, in turn; nothing while the previous answer is still
    // being sent or nothing is selected.
    if (m_sideCount > lg::kChunksPerPacket) return;
    for (std::size_t tries = 0; tries < m_keptPids.size(); ++tries) {
        const std::uint8_t pid = m_keptPids[m_nextPollPid];
        m_nextPollPid = (m_nextPollPid + 1) % m_keptPids.size();
        if (pid == 0) continue;
        m_packetsSincePoll = 0;
        if (m_faults.silentInterpreter) return;
        QueueOutput out(m_sideQueue.data(), m_sideQueue.size(), m_sideHead, m_sideCount);
        m_interpreter->poll(pid, static_cast<double>(m_sampleClock) * kSecondsPerSample, out);
        return;
    }
}

// --- Host reads ----------------------------------------------------------------------------

HostResult SimulatedLogger::hostRead(int endpoint, std::uint8_t* buffer, std::uint32_t length,
                                     std::uint32_t timeoutMs) {
    if (endpoint < 1 || endpoint > 3 || (buffer == nullptr && length > 0)) return {HostResult::Status::Invalid, 0};
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const bool wait = timeoutMs > 0;
    std::unique_lock lock(m_mutex);
    if (endpoint == lg::endpointNumber(lg::Pipe::Cmd)) return readCmdLocked(lock, buffer, length, deadline, wait);
    if (endpoint == lg::endpointNumber(lg::Pipe::Data)) return readDataLocked(lock, buffer, length, deadline, wait);
    return readObdLocked(lock, buffer, length, deadline, wait);
}

HostResult SimulatedLogger::readCmdLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer,
                                          std::uint32_t length, Clock::time_point deadline, bool wait) {
    for (;;) {
        if (!m_plugged) return {HostResult::Status::DeviceGone, 0};
        if (m_replyCount > 0) {
            const Reply& reply = m_replies[m_replyHead];
            const std::uint32_t n = std::min(length, reply.length);
            std::memcpy(buffer, reply.bytes.data(), n);
            m_replyHead = (m_replyHead + 1) % kReplySlots;
            --m_replyCount;
            return {HostResult::Status::Ok, n};
        }
        if (!wait || m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (m_replyCount > 0 || !m_plugged) continue;
            return {HostResult::Status::Timeout, 0};
        }
    }
}

HostResult SimulatedLogger::readDataLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer,
                                           std::uint32_t length, Clock::time_point deadline, bool wait) {
    for (;;) {
        if (!m_plugged) return {HostResult::Status::DeviceGone, 0};
        const auto now = Clock::now();
        catchUpLocked(now);
        if (m_streaming && !m_faults.dataStalled) {
            if (m_unpaced && m_fifoCount == 0) {
                producePacketLocked(m_fifo[m_fifoHead].data());
                m_fifoCount = 1;
            }
            if (m_fifoCount > 0) {
                const std::uint32_t packetBytes =
                    m_faults.dataPacketBytes > 0 && m_faults.dataPacketBytes < lg::kPacketSize
                        ? m_faults.dataPacketBytes
                        : static_cast<std::uint32_t>(lg::kPacketSize);
                const std::uint32_t n = std::min(length, packetBytes);
                std::memcpy(buffer, m_fifo[m_fifoHead].data(), n);
                m_fifoHead = (m_fifoHead + 1) % kFifoPackets;
                --m_fifoCount;
                return {HostResult::Status::Ok, n};
            }
        }
        if (!wait || now >= deadline) return {HostResult::Status::Timeout, 0};
        Clock::time_point until = deadline;
        if (m_streaming && !m_unpaced && !m_faults.dataStalled) until = std::min(until, nextPacketTimeLocked());
        m_changed.wait_until(lock, until);
    }
}

HostResult SimulatedLogger::readObdLocked(std::unique_lock<std::mutex>& lock, std::uint8_t* buffer,
                                          std::uint32_t length, Clock::time_point deadline, bool wait) {
    for (;;) {
        if (!m_plugged) return {HostResult::Status::DeviceGone, 0};
        if (m_obdCount > 0 && length >= lg::kObdHeaderBytes) {
            const std::size_t room = std::min<std::size_t>(length, lg::kObdPacketMax) - lg::kObdHeaderBytes;
            const std::size_t n = std::min(room, m_obdCount);
            for (std::size_t i = 0; i < n; ++i) {
                buffer[lg::kObdHeaderBytes + i] = static_cast<std::uint8_t>(m_obdQueue[m_obdHead]);
                m_obdHead = (m_obdHead + 1) % m_obdQueue.size();
            }
            m_obdCount -= n;
            // The two header bytes carry no text for the host; the logger puts
            // the packet type and the text length there.
            buffer[0] = lg::kObdRequest;
            buffer[1] = static_cast<std::uint8_t>(n);
            return {HostResult::Status::Ok, static_cast<std::uint32_t>(n + lg::kObdHeaderBytes)};
        }
        if (!wait || m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            if ((m_obdCount > 0 && length >= lg::kObdHeaderBytes) || !m_plugged) continue;
            return {HostResult::Status::Timeout, 0};
        }
    }
}

}  // namespace kvx::sim
