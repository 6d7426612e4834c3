#pragma once

#include <array>

#include "device/LoggerContract.h"
#include "obd/ObdTransport.h"

namespace kvx {

class DeviceLink;

// The logger's OBD pipe as the link's transport: a request goes out framed
// ("R", n, text), the text of each packet read comes back without its two
// header bytes. It is never gone by itself: a vanished logger is the device
// link's connection loss, and the window's disconnect sequence stops the link.
class ObdPipeTransport final : public ObdTransport {
public:
    explicit ObdPipeTransport(DeviceLink& link) : mLink(link) {}

    bool write(std::string_view request, std::uint32_t timeoutMs) override;
    std::size_t read(char* text, std::size_t capacity, std::uint32_t timeoutMs) override;
    bool gone() const override { return false; }

private:
    DeviceLink& mLink;
    std::array<std::uint8_t, logger::kObdPacketMax> mOut{};
    std::array<std::uint8_t, logger::kObdPacketMax> mIn{};
};

}  // namespace kvx
