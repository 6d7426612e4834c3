#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "device/ChannelDividerSource.h"

namespace kvx {

class DeviceLink;
class Prompts;

// The records the program sends on the CMD pipe: commands (written, not
// answered) and requests (written and answered by a fixed-length reply). Records
// and replies live in small buffers of each call; the link only carries them.
// User-interface thread only. Nothing is sent while the link is not connected.
class CommandProtocol final : public ChannelDividerSource {
public:
    static constexpr std::uint32_t kCommandTimeoutMs = 1000;
    static constexpr std::uint32_t kRequestTimeoutMs = 10000;
    // The serial number text until an accepted reply replaces it.
    static constexpr const char* kSerialPlaceholder = "KVX-?~????";

    CommandProtocol(DeviceLink& link, Prompts& prompts);

    // Commands; true when the record was written.
    bool startStopStream(bool on);
    bool setChannelMode(int channelCount);                // 1, 2, 4 or 8; anything else is not sent
    bool setChannelRange(int channelNumber, int rangeCode);  // channel 0..8, code 1..4; else not sent

    // Requests. A transport failure shows its message with the transaction result.
    std::uint16_t GetUSBFWVersion();       // H x 256 + L; 0 = failed
    bool GetChDiv(std::uint16_t& word);    // word is 0 on failure
    std::string GetKVXSerialNumber();      // empty when not connected; the placeholder unless accepted

    // ChannelDividerSource: the GetChDiv request.
    bool getChannelDividers(std::uint16_t& word) override { return GetChDiv(word); }

    // Texts of the Help menu's information boxes.
    std::string driverVersionText() const;  // "<library> Version: a.b.c.d\r\n"
    static std::string firmwareVersionText(std::uint16_t version);  // "USB Firmware Version L.H"
    // Help menu commands: each shows one information box (the firmware box only
    // when the request succeeded). The caller shows the wait cursor around
    // showSerialNumber().
    void showDriverVersion();
    void showFirmwareVersion();
    void showSerialNumber();

private:
    // Runs one request: sends `record`, reads `reply.size()` bytes into `reply`.
    // True when the whole reply came and its byte 0 echoes the request's; a
    // transport failure shows `errorFormat` with the transaction result.
    bool request(std::span<const std::uint8_t> record, std::span<std::uint8_t> reply, const char* errorFormat);

    DeviceLink& mLink;
    Prompts& mPrompts;
};

}  // namespace kvx
