#include "device/CommandProtocol.h"

#include <cstdio>
#include <cstring>

#include "device/DeviceLink.h"
#include "device/LoggerContract.h"
#include "platform/Cp1250.h"
#include "platform/LittleEndian.h"
#include "platform/Prompts.h"

namespace kvx {
namespace {

constexpr const char* kFirmwareError = "USB Operation Failed.\r\nFunction: GetUSBFWVersion() returned: %u";
constexpr const char* kDividerError = "USB Operation Failed.\r\nCMD Function: GetChDiv() returned: %u";
constexpr const char* kSerialError = "USB Operation Failed.\r\nCMD Function: GetKVXSerialNumber() returned: %u";

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

CommandProtocol::CommandProtocol(DeviceLink& link, Prompts& prompts) : mLink(link), mPrompts(prompts) {}

bool CommandProtocol::startStopStream(bool on) {
    if (!mLink.isConnected()) return false;
    auto& out = mLink.sendBuffer();
    out[0] = logger::kCmdStream;
    out[1] = on ? 1 : 0;
    return mLink.writeCmd(out.data(), logger::kStreamCommandLength, kCommandTimeoutMs) == 1;
}

bool CommandProtocol::setChannelMode(int channelCount) {
    if (!mLink.isConnected() || !logger::isValidChannelCount(channelCount)) return false;
    auto& out = mLink.sendBuffer();
    out[0] = logger::kCmdChannelMode;
    out[1] = static_cast<std::uint8_t>(channelCount);
    return mLink.writeCmd(out.data(), logger::kChannelModeCommandLength, kCommandTimeoutMs) == 1;
}

bool CommandProtocol::setChannelRange(int channelNumber, int rangeCode) {
    if (!mLink.isConnected()) return false;
    if (channelNumber < 0 || channelNumber > logger::kMaxChannels) return false;
    if (rangeCode < logger::kRangeCode02V || rangeCode > logger::kRangeCode5V) return false;
    auto& out = mLink.sendBuffer();
    out[0] = logger::kCmdChannelRange;
    out[1] = static_cast<std::uint8_t>(channelNumber);
    out[2] = static_cast<std::uint8_t>(rangeCode);
    return mLink.writeCmd(out.data(), logger::kChannelRangeCommandLength, kCommandTimeoutMs) == 1;
}

bool CommandProtocol::request(std::uint32_t sendLength, std::uint32_t replyLength, const char* errorFormat) {
    mLink.replyLength() = replyLength;
    const int result = mLink.transact(mLink.sendBuffer().data(), sendLength, mLink.replyBuffer().data(),
                                      mLink.replyLength(), kRequestTimeoutMs, kRequestTimeoutMs);
    if (result != DeviceLink::kComplete) {
        mPrompts.message(format(errorFormat, static_cast<unsigned>(result)));
        return false;
    }
    return true;
}

bool CommandProtocol::replyAccepted(std::uint32_t expectedLength, std::uint8_t echo) {
    return mLink.replyLength() == expectedLength && mLink.replyBuffer()[0] == echo;
}

std::uint16_t CommandProtocol::GetUSBFWVersion() {
    if (!mLink.isConnected()) return 0;
    mLink.sendBuffer()[0] = logger::kReqFirmwareVersion;
    if (!request(logger::kFirmwareVersionRequestLength, logger::kFirmwareVersionReplyLength, kFirmwareError))
        return 0;
    if (!replyAccepted(logger::kFirmwareVersionReplyLength, logger::kReqFirmwareVersion)) return 0;
    const auto& reply = mLink.replyBuffer();
    return static_cast<std::uint16_t>(reply[1] << 8 | reply[2]);
}

bool CommandProtocol::GetChDiv(std::uint16_t& word) {
    word = 0;
    if (!mLink.isConnected()) return false;
    auto& out = mLink.sendBuffer();
    out[0] = logger::kReqChannelDividers;
    out[1] = logger::kReqChannelDividersArg;
    if (!request(logger::kChannelDividersRequestLength, logger::kChannelDividersReplyLength, kDividerError))
        return false;
    if (!replyAccepted(logger::kChannelDividersReplyLength, logger::kReqChannelDividers)) return false;
    word = le::getU16(mLink.replyBuffer().data() + 1);
    return true;
}

std::string CommandProtocol::GetKVXSerialNumber() {
    if (!mLink.isConnected()) return {};
    std::string serial = kSerialPlaceholder;
    auto& out = mLink.sendBuffer();
    out[0] = logger::kReqSerialNumber;
    out[1] = logger::kReqSerialNumberArg;
    if (!request(logger::kSerialNumberRequestLength, logger::kSerialNumberReplyLength, kSerialError)) return serial;
    if (!replyAccepted(logger::kSerialNumberReplyLength, logger::kReqSerialNumber)) return serial;
    const std::uint8_t* text = mLink.replyBuffer().data() + logger::kSerialNumberTextOffset;
    std::size_t length = 0;
    while (length < logger::kSerialNumberTextLength && text[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(text), length);
}

std::string CommandProtocol::driverVersionText() const {
    const std::uint32_t v = mLink.libraryVersion();
    const std::string name(mLink.libraryName());
    return format("%s Version: %u.%u.%u.%u\r\n", name.c_str(), v >> 24 & 0xFFu, v >> 16 & 0xFFu, v >> 8 & 0xFFu,
                  v & 0xFFu);
}

std::string CommandProtocol::firmwareVersionText(std::uint16_t version) {
    return format("USB Firmware Version %d.%d", version & 0xFF, version >> 8);
}

void CommandProtocol::showDriverVersion() { mPrompts.message(driverVersionText(), MessageIcon::Information); }

void CommandProtocol::showFirmwareVersion() {
    const std::uint16_t version = GetUSBFWVersion();
    if (version != 0) mPrompts.message(firmwareVersionText(version), MessageIcon::Information);
}

void CommandProtocol::showSerialNumber() {
    // The serial number arrives as 8-bit (CP1250) characters; the prompt layer speaks UTF-8.
    mPrompts.message(cp1250ToUtf8(GetKVXSerialNumber()), MessageIcon::Information);
}

}  // namespace kvx
