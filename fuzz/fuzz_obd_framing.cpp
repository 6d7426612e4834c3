// OBD pipe packets: arbitrary bytes and reported counts read through DeviceLink's
// OBD read and cut into interpreter text; request packets built from arbitrary text.
//
// Input: byte 0 is the count the backend reports for the read, the rest is the
// packet (and, as text, a request to frame).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "device/DeviceLink.h"
#include "device/LoggerContract.h"
#include "device/ObdPacket.h"
#include "support/ScriptedPrompts.h"

namespace {

using kvx::UsbBackend;

class PacketBackend final : public UsbBackend {
public:
    PacketBackend(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool load() override { return true; }
    std::string_view loadError() const override { return {}; }
    std::uint32_t libraryVersion() const override { return 0; }
    std::string_view libraryName() const override { return "libusb"; }
    bool detect(DeviceId) override { return true; }
    Handle open(DeviceId, std::uint8_t, Direction) override { return mNext++; }
    Transfer write(Handle, const std::uint8_t*, std::uint32_t length, std::uint32_t) override {
        return {true, length, false};
    }
    Transfer read(Handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t) override {
        if (mSize == 0) return {false, 0, false};
        const std::uint32_t reported = mData[0];
        std::size_t n = mSize - 1;
        if (n > length) n = length;
        std::memcpy(buffer, mData + 1, n);
        return {true, reported, false};
    }
    void close(Handle) override {}
    void setDeviceChangeCallback(std::function<void()>) override {}

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    Handle mNext = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kvx;
    PacketBackend backend(data, size);
    ScriptedPrompts prompts;
    DeviceLink link(backend, prompts);
    if (link.openPipes() != 0) std::abort();

    std::uint8_t packet[logger::kObdPacketMax + 1];
    const std::uint32_t n = link.readObd(packet, logger::kObdPacketMax, 100);
    if (n > logger::kObdPacketMax) std::abort();
    packet[n] = 0;
    const std::string_view text = obdPacketText(packet, n);
    if (text.size() + logger::kObdHeaderBytes > logger::kObdPacketMax) std::abort();
    if (!text.empty() && text.data() != reinterpret_cast<const char*>(packet) + logger::kObdHeaderBytes) std::abort();

    // A request framed from any text reads back as that text.
    if (size > 0) {
        const std::string_view request(reinterpret_cast<const char*>(data) + 1, size - 1);
        std::uint8_t out[logger::kObdPacketMax];
        const std::size_t length = buildObdRequest(request, out);
        if (request.size() > logger::kObdTextMax) {
            if (length != 0) std::abort();
        } else {
            if (length != request.size() + 2 || out[0] != logger::kObdRequest || out[1] != request.size()) std::abort();
            if (obdPacketText(out, length) != request) std::abort();
        }
    }
    return 0;
}
