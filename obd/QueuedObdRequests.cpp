/*
 * Turns the panel's actions into request texts for the queue. Most go through sequence(), which
 * queues them one after another and marks the model busy; a free command goes to the queue
 * directly and leaves busy alone. Some actions sleep first, on the calling thread, before anything
 * is queued.
 */
#include "obd/QueuedObdRequests.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "dtc/TroubleCodeRequests.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdRequestFraming.h"

namespace kvx {

namespace {
constexpr std::string_view kProtocolClose = "atpc\r\n";
constexpr std::string_view kSupported01To20 = "0100\r\n";
constexpr std::string_view kSupported21To40 = "0120\r\n";
}  // namespace

QueuedObdRequests::QueuedObdRequests(ObdRequestQueue& queue, ObdInterfaceModel& model)
    : mQueue(queue), mModel(model) {}

void QueuedObdRequests::setBusy(bool busy) { mModel.setBusy(busy); }

bool QueuedObdRequests::writeSelection(const Pids& pids) { return mQueue.writeSelection(pids); }

std::uint32_t QueuedObdRequests::readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) {
    return mQueue.readRaw(buffer, length, timeoutMs);
}

void QueuedObdRequests::connectVehicle() { sequence({kProtocolClose, kSupported01To20, dtcrequest::kMilStatus}); }

void QueuedObdRequests::disconnectVehicle() { sequence({kProtocolClose}); }

void QueuedObdRequests::setProtocol(unsigned index) {
    // Tested before the pause, so an index without a protocol costs no wait and queues nothing.
    if (index >= kProtocols) return;
    pause(kProtocolPauseMs);
    char text[16];
    // Index 6 gives "atsp6" with CR LF. The check above keeps the index to one digit, so 7
    // characters and the NUL fit easily in 16 bytes.
    const int n = std::snprintf(text, sizeof text, "atsp%u\r\n", index);
    sequence({std::string_view(text, static_cast<std::size_t>(n))});
}

void QueuedObdRequests::askMorePids() {
    pause(kMorePidsPauseMs);
    sequence({kSupported21To40});
}

void QueuedObdRequests::readStoredCodes() { sequence({dtcrequest::kMilStatus, dtcrequest::kStoredCodes}); }

void QueuedObdRequests::readPendingCodes() {
    pause(static_cast<std::uint32_t>(dtcrequest::kPendingPauseMs));
    sequence({dtcrequest::kPendingCodes});
}

void QueuedObdRequests::clearCodes() { sequence({dtcrequest::kClearCodes, dtcrequest::kMilStatus}); }

// The framed packet is used for its check and its text; the queue takes the text alone, so the
// header bytes are cut off again. Length 0 means the framing refused the command, and the
// subtraction below must not run then, as it would wrap.
void QueuedObdRequests::sendFreeCommand(std::string_view fieldText) {
    obdrequest::Packet packet{};
    // Framing first: a command too long for one packet is refused with its status.
    const std::size_t length = obdrequest::frameFreeCommand(fieldText, packet, mModel);
    if (length == 0) return;
    std::array<char, logger::kObdTextMax> text{};
    const std::size_t n = length - logger::kObdHeaderBytes;
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(packet[logger::kObdHeaderBytes + i]);
    (void)mQueue.enqueue(std::string_view(text.data(), n));
}

// Texts accepted before a refusal are not taken back; the result tells whether all went in.
bool QueuedObdRequests::sequence(std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) {
        if (!mQueue.enqueue(text)) return false;
    }
    setBusy(true);
    return true;
}

void QueuedObdRequests::pause(std::uint32_t ms) {
    // A function given to setPause() replaces the real sleep altogether.
    if (mPause) {
        mPause(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace kvx
