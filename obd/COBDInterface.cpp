#include "obd/COBDInterface.h"

#include <cstdio>

#include "device/DeviceLink.h"
#include "dtc/TroubleCodeRequests.h"
#include "obd/ObdBus.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdRequestFraming.h"
#include "obd/ObdStatusTexts.h"

namespace kvx {

namespace {
constexpr std::string_view kProtocolClose = "atpc\r\n";
constexpr std::string_view kSupported01To20 = "0100\r\n";
// After the first vehicle request the interpreter knows the bus: its number.
constexpr std::string_view kProtocolNumber = "atdpn\r\n";
constexpr std::string_view kSupported21To40 = "0120\r\n";
}  // namespace

COBDInterface::COBDInterface(DeviceLink& link, ObdInterfaceModel& model) : mLink(link), mModel(model) {}

EnqueueResult COBDInterface::enqueue(std::string_view text, std::uint32_t pauseMs) {
    const EnqueueResult result = mBuffer.enqueue(text, pauseMs);
    if (result == EnqueueResult::TooLong) mModel.setStatus(obdstatus::kCommandTooLong.view());
    if (result == EnqueueResult::Full) mModel.setStatus(obdstatus::kQueueFull.view());
    return result;
}

void COBDInterface::setBusy(bool busy) {
    mBusy = busy;
    mModel.setBusy(busy);
}

bool COBDInterface::writeSelection(const Pids& pids) {
    std::array<std::uint8_t, logger::kObdSelectionLength> packet{};
    packet[0] = logger::kObdSelection;
    packet[1] = static_cast<std::uint8_t>(logger::kObdSelectionPids);
    for (std::size_t i = 0; i < pids.size(); ++i) packet[logger::kObdHeaderBytes + i] = pids[i];
    return mLink.writeObd(packet.data(), static_cast<std::uint32_t>(packet.size()), kSelectionWriteTimeoutMs) != 0;
}

std::uint32_t COBDInterface::readRaw(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) {
    return mLink.readObd(buffer, length, timeoutMs);
}

void COBDInterface::connectVehicle() { sequence({kProtocolClose, kSupported01To20, kProtocolNumber, dtcrequest::kMilStatus}); }

void COBDInterface::disconnectVehicle() { sequence({kProtocolClose}); }

void COBDInterface::setProtocol(unsigned index) {
    if (index >= kProtocols) return;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "atsp%u\r\n", index);
    if (!sequence({std::string_view(text, static_cast<std::size_t>(n))}, kProtocolPauseMs)) return;
    // The program's choice is the bus until the interpreter reports another.
    if (const std::optional<ObdBus> bus = obdbus::ofProtocolDigit(static_cast<char>('0' + index))) mModel.setBus(*bus);
}

void COBDInterface::askMorePids() { sequence({kSupported21To40}, kMorePidsPauseMs); }

void COBDInterface::readStoredCodes() { sequence({dtcrequest::kMilStatus, dtcrequest::kStoredCodes}); }

void COBDInterface::readPendingCodes() { sequence({dtcrequest::kPendingCodes}, dtcrequest::kPendingPauseMs); }

void COBDInterface::clearCodes() {
    sequence({dtcrequest::kClearCodes, dtcrequest::kMilStatus, dtcrequest::kStoredCodes});
}

void COBDInterface::sendFreeCommand(std::string_view fieldText) {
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
        pauseMs = 0;
    }
    setBusy(true);
    return true;
}

}  // namespace kvx
