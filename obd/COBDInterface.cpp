/*
 * Turns control panel actions into text requests for the OBD interpreter and puts them into a
 * command buffer. Most actions go through sequence(), which queues texts in order by way of
 * enqueue() and marks the interface busy once the last one is taken. The freeze frame values and
 * the free command call enqueue() directly and so leave the busy state alone. Data block
 * selections and raw reads bypass the buffer and go straight to the device link. Refusals, the
 * busy state and the chosen bus reach the user through the shared model.
 */
#include "obd/COBDInterface.h"

#include <cstdio>

#include "device/DeviceLink.h"
#include "dtc/TroubleCodeRequests.h"
#include "obd/ObdBus.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdRequestFraming.h"
#include "obd/ObdStatusTexts.h"

namespace kvx {

namespace {
// ATPC closes the interpreter's current protocol; the ELM327 command set ignores case, so lower
// case works.
constexpr std::string_view kProtocolClose = "atpc\r\n";
constexpr std::string_view kSupported01To20 = "0100\r\n";
// After the first vehicle request the interpreter knows the bus: its number.
constexpr std::string_view kProtocolNumber = "atdpn\r\n";
constexpr std::string_view kSupported21To40 = "0120\r\n";
}  // namespace

COBDInterface::COBDInterface(DeviceLink& link, ObdInterfaceModel& model) : mLink(link), mModel(model) {}

// Only TooLong and Full change the status line. Every result goes back to the caller, which must
// compare it with Queued to know whether the request was taken.
EnqueueResult COBDInterface::enqueue(std::string_view text, std::uint32_t pauseMs) {
    const EnqueueResult result = mBuffer.enqueue(text, pauseMs);
    if (result == EnqueueResult::TooLong) mModel.setStatus(obdstatus::kCommandTooLong.view());
    if (result == EnqueueResult::Full) mModel.setStatus(obdstatus::kQueueFull.view());
    return result;
}

// The local flag and the model's change together, so busy() and the panel agree after each call.
void COBDInterface::setBusy(bool busy) {
    mBusy = busy;
    mModel.setBusy(busy);
}

bool COBDInterface::writeSelection(const Pids& pids) {
    // The packet starts zeroed and is sent at its full fixed length, so a byte that is not filled
    // below goes out as 0.
    std::array<std::uint8_t, logger::kObdSelectionLength> packet{};
    packet[0] = logger::kObdSelection;
    packet[1] = static_cast<std::uint8_t>(logger::kObdSelectionPids);
    for (std::size_t i = 0; i < pids.size(); ++i) packet[logger::kObdHeaderBytes + i] = pids[i];
    return mLink.writeObd(packet.data(), static_cast<std::uint32_t>(packet.size()), kSelectionWriteTimeoutMs) != 0;
}

std::uint32_t COBDInterface::readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) {
    return mLink.readObd(buffer, length, timeoutMs);
}

// The close comes first so that 0100 has to open the bus afresh.
void COBDInterface::connectVehicle() { sequence({kProtocolClose, kSupported01To20, kProtocolNumber, dtcrequest::kMilStatus}); }

void COBDInterface::disconnectVehicle() { sequence({kProtocolClose}); }

void COBDInterface::setProtocol(unsigned index) {
    // This check also keeps the index to one digit, which the '0' + index below relies on: index 6
    // gives "atsp6" and the digit '6'.
    if (index >= kProtocols) return;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "atsp%u\r\n", index);
    // If the request is refused, the model keeps its old bus, because the interpreter will not be
    // switched.
    if (!sequence({std::string_view(text, static_cast<std::size_t>(n))}, kProtocolPauseMs)) return;
    // The program's choice is the bus until the interpreter reports another.
    if (const std::optional<ObdBus> bus = obdbus::ofProtocolDigit(static_cast<char>('0' + index))) mModel.setBus(*bus);
}

void COBDInterface::askMorePids() { sequence({kSupported21To40}, kMorePidsPauseMs); }

void COBDInterface::readStoredCodes() { sequence({dtcrequest::kMilStatus, dtcrequest::kStoredCodes}); }

void COBDInterface::readPendingCodes() { sequence({dtcrequest::kPendingCodes}, dtcrequest::kPendingPauseMs); }

void COBDInterface::readPermanentCodes() { sequence({dtcrequest::kPermanentCodes}); }

void COBDInterface::readFreezeFrame() { sequence({"020200\r\n", "020000\r\n"}); }

void COBDInterface::readReadiness() { sequence({dtcrequest::kMilStatus, "0141\r\n"}); }

void COBDInterface::readVehicleInfo() { sequence({"0902\r\n", "0904\r\n", "0906\r\n", "090A\r\n"}); }

void COBDInterface::readFreezeFrameValues(std::uint8_t base, std::uint32_t mask) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    const auto ask = [&](unsigned pid) {
        // The text has no terminating NUL, so its size is passed along. PID 0x0C becomes "020C00"
        // and CR LF, exactly eight characters.
        const char text[8] = {'0', '2', kDigits[pid >> 4 & 0xF], kDigits[pid & 0xF], '0', '0', '\r', '\n'};
        return enqueue(std::string_view(text, sizeof text)) == EnqueueResult::Queued;
    };
    if ((mask & 1u) != 0 && base == 0x00 && !ask(0x20u)) return;
    // With base 0 and mask 0x00100001, bit 0 has already asked for "022000"; bit 20 then matches n
    // = 12 and asks for "020C00". The loop ends at 31 because n = 32 would be bit 0 again.
    for (unsigned n = 1; n < 32; ++n) {
        const unsigned pid = base + n;
        // PID 02 is the frame's code, asked already.
        if ((mask >> (32 - n) & 1u) == 0 || pid == 0x02 || obdcatalogue::find(static_cast<std::uint8_t>(pid), 0) == nullptr)
            continue;
        if (!ask(pid)) return;
    }
}

void COBDInterface::clearCodes() {
    // The status and the stored codes are asked for again after the clearing, so the answers show
    // what is left.
    sequence({dtcrequest::kClearCodes, dtcrequest::kMilStatus, dtcrequest::kStoredCodes});
}

void COBDInterface::sendFreeCommand(std::string_view fieldText) {
    // Two places beyond the longest command are reserved for CR LF, so a cut text still ends
    // properly. An empty field queues just CR LF.
    std::array<char, obdrequest::kFreeCommandChars + 2> text{};
    const std::size_t n = fieldText.size() < obdrequest::kFreeCommandChars ? fieldText.size() : obdrequest::kFreeCommandChars;
    for (std::size_t i = 0; i < n; ++i) text[i] = fieldText[i];
    text[n] = '\r';
    text[n + 1] = '\n';
    enqueue(std::string_view(text.data(), n + 2));
}

bool COBDInterface::sequence(std::initializer_list<std::string_view> texts, std::uint32_t pauseMs) {
    for (std::string_view text : texts) {
        if (enqueue(text, pauseMs) != EnqueueResult::Queued) return false;
        // Only the first request waits; the later ones follow without an extra pause. Requests
        // taken before a refused one stay queued.
        pauseMs = 0;
    }
    setBusy(true);
    return true;
}

}  // namespace kvx
