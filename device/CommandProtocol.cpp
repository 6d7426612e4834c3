/*
 * Turns program calls into small byte records for the logger's CMD pipe and decodes the replies.
 * Commands check their arguments, build a record and report whether DeviceLink wrote it. Requests
 * go through one shared helper that sends, waits for a fixed-length reply, shows transport errors
 * and checks the echoed first byte, after which each caller decodes the remaining bytes. The show
 * functions build on these and pass finished text to the prompts.
 */
#include "device/CommandProtocol.h"

#include <array>
#include <cstdio>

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

// The result is cut at 255 characters. Arguments travel through C varargs, so each must match its
// conversion in the pattern, and strings have to be passed as char pointers.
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
    const std::array<std::uint8_t, logger::kStreamCommandLength> record = {logger::kCmdStream,
                                                                          static_cast<std::uint8_t>(on ? 1 : 0)};
    return mLink.writeCmd(record.data(), record.size(), kCommandTimeoutMs) == 1;
}

bool CommandProtocol::setChannelMode(int channelCount) {
    // The check comes before the narrowing to one byte; otherwise a count of 264 would be sent as
    // 8.
    if (!mLink.isConnected() || !logger::isValidChannelCount(channelCount)) return false;
    const std::array<std::uint8_t, logger::kChannelModeCommandLength> record = {
        logger::kCmdChannelMode, static_cast<std::uint8_t>(channelCount)};
    return mLink.writeCmd(record.data(), record.size(), kCommandTimeoutMs) == 1;
}

bool CommandProtocol::setChannelRange(int channelNumber, int rangeCode) {
    if (!mLink.isConnected()) return false;
    // Both bounds are inclusive, so kMaxChannels itself is accepted as a channel number.
    if (channelNumber < 0 || channelNumber > logger::kMaxChannels) return false;
    if (rangeCode < logger::kRangeCode02V || rangeCode > logger::kRangeCode5V) return false;
    const std::array<std::uint8_t, logger::kChannelRangeCommandLength> record = {
        logger::kCmdChannelRange, static_cast<std::uint8_t>(channelNumber), static_cast<std::uint8_t>(rangeCode)};
    return mLink.writeCmd(record.data(), record.size(), kCommandTimeoutMs) == 1;
}

// The reply span must not be empty, as its first byte is compared with the request code.
bool CommandProtocol::request(std::span<const std::uint8_t> record, std::span<std::uint8_t> reply,
                              const char* errorFormat) {
    const DeviceLink::Transaction t = mLink.transact(record, reply, kRequestTimeoutMs, kRequestTimeoutMs);
    // A short reply also counts as a transport failure and shows the message. A complete reply
    // with the wrong first byte returns false below without any message.
    if (t.result != DeviceLink::kComplete) {
        mPrompts.message(format(errorFormat, static_cast<unsigned>(t.result)));
        return false;
    }
    return t.replyLength == reply.size() && reply[0] == record[0];
}

std::uint16_t CommandProtocol::GetUSBFWVersion() {
    if (!mLink.isConnected()) return 0;
    const std::array<std::uint8_t, logger::kFirmwareVersionRequestLength> record = {logger::kReqFirmwareVersion};
    std::array<std::uint8_t, logger::kFirmwareVersionReplyLength> reply{};
    if (!request(record, reply, kFirmwareError)) return 0;
    // High byte first: reply bytes 2 and 5 after the echo give 0x0205, or 517.
    return static_cast<std::uint16_t>(reply[1] << 8 | reply[2]);
}

bool CommandProtocol::GetChDiv(std::uint16_t& word) {
    // Cleared before any check, so each failing path leaves 0 in the caller's variable.
    word = 0;
    if (!mLink.isConnected()) return false;
    const std::array<std::uint8_t, logger::kChannelDividersRequestLength> record = {logger::kReqChannelDividers,
                                                                                   logger::kReqChannelDividersArg};
    std::array<std::uint8_t, logger::kChannelDividersReplyLength> reply{};
    if (!request(record, reply, kDividerError)) return false;
    // Low byte first, unlike the firmware version. Bytes 0x1B, 0x00 give 0x001B, which reads as
    // code 3 for channel 0, 2 for channel 1, 1 for channel 2 and 0 for channel 3.
    word = le::getU16(reply.data() + 1);
    return true;
}

std::string CommandProtocol::GetKVXSerialNumber() {
    if (!mLink.isConnected()) return {};
    std::string serial = kSerialPlaceholder;
    const std::array<std::uint8_t, logger::kSerialNumberRequestLength> record = {logger::kReqSerialNumber,
                                                                                logger::kReqSerialNumberArg};
    std::array<std::uint8_t, logger::kSerialNumberReplyLength> reply{};
    if (!request(record, reply, kSerialError)) return serial;
    const std::uint8_t* text = reply.data() + logger::kSerialNumberTextOffset;
    // The text ends at the first zero byte or at the full field length, so a serial number that
    // fills the field needs no terminator.
    std::size_t length = 0;
    while (length < logger::kSerialNumberTextLength && text[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(text), length);
}

std::string CommandProtocol::driverVersionText() const {
    const std::uint32_t v = mLink.libraryVersion();
    // Copied into a string because a string_view need not end in the zero byte that %s relies on.
    const std::string name(mLink.libraryName());
    // Takes the version apart from the top byte down: 0x01020304 prints as 1.2.3.4.
    return format("%s Version: %u.%u.%u.%u\r\n", name.c_str(), v >> 24 & 0xFFu, v >> 16 & 0xFFu, v >> 8 & 0xFFu,
                  v & 0xFFu);
}

std::string CommandProtocol::firmwareVersionText(std::uint16_t version) {
    // The low byte is printed first, so 0x0205 appears as 5.2.
    return format("USB Firmware Version %d.%d", version & 0xFF, version >> 8);
}

void CommandProtocol::showDriverVersion() { mPrompts.message(driverVersionText(), MessageIcon::Information); }

void CommandProtocol::showFirmwareVersion() {
    const std::uint16_t version = GetUSBFWVersion();
    // Zero stands for not connected, a failed transfer or a wrong echo; in those cases no version
    // box follows.
    if (version != 0) mPrompts.message(firmwareVersionText(version), MessageIcon::Information);
}

// Shows its box whatever the outcome: with empty text when not connected, and with the placeholder
// when the reply was not accepted.
void CommandProtocol::showSerialNumber() {
    // The serial number arrives as 8-bit (CP1250) characters; the prompt layer speaks UTF-8.
    mPrompts.message(cp1250ToUtf8(GetKVXSerialNumber()), MessageIcon::Information);
}

}  // namespace kvx
