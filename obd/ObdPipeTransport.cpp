/*
 * Carries request text to the device link's OBD pipe and answer text back, framing outgoing
 * requests in one buffer and unframing received packets from another.
 */
#include "obd/ObdPipeTransport.h"

#include <cstring>

#include "device/DeviceLink.h"
#include "device/ObdPacket.h"

namespace kvx {

bool ObdPipeTransport::write(std::string_view request, std::uint32_t timeoutMs) {
    const std::size_t length = buildObdRequest(request, mOut.data());
    // Length 0 means no packet was built, so the link is never called.
    if (length == 0) return false;
    return mLink.writeObd(mOut.data(), static_cast<std::uint32_t>(length), timeoutMs) != 0;
}

std::size_t ObdPipeTransport::read(char* text, std::size_t capacity, std::uint32_t timeoutMs) {
    const std::uint32_t count = mLink.readObd(mIn.data(), static_cast<std::uint32_t>(mIn.size()), timeoutMs);
    const std::string_view got = obdPacketText(mIn.data(), count);
    // Text beyond the capacity is lost: the next read refills mIn.
    const std::size_t n = got.size() < capacity ? got.size() : capacity;
    if (n > 0) std::memcpy(text, got.data(), n);
    return n;
}

}  // namespace kvx
