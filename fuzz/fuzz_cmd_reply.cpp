// Arbitrary CMD-pipe replies (bytes, reported counts, failures) through the three
// requests of the command protocol over DeviceLink.
//
// Input: for each transfer the backend is asked for, one control byte
// (bit 0: fails, bit 1: device gone, bit 2: report a count of its own), a count
// byte used when bit 2 is set, a length byte and that many reply bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "device/LoggerContract.h"
#include "support/ScriptedPrompts.h"

namespace {

using kvx::UsbBackend;

class FuzzBackend final : public UsbBackend {
public:
    FuzzBackend(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool load() override { return true; }
    std::string_view loadError() const override { return {}; }
    std::uint32_t libraryVersion() const override { return 0x01001A00; }
    std::string_view libraryName() const override { return "libusb"; }
    bool detect(DeviceId) override { return true; }
    Handle open(DeviceId, std::uint8_t, Direction) override { return mNext++; }
    Transfer write(Handle, const std::uint8_t*, std::uint32_t length, std::uint32_t) override {
        const std::uint8_t control = take();
        if (control & 1) return {false, 0, (control & 2) != 0};
        return {true, length, false};
    }
    Transfer read(Handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t) override {
        const std::uint8_t control = take();
        const std::uint8_t reported = take();
        std::uint32_t n = take();
        if (n > length) n = length;
        for (std::uint32_t i = 0; i < n; ++i) buffer[i] = take();
        if (control & 1) return {false, (control & 4) ? reported : 0u, (control & 2) != 0};
        return {true, (control & 4) ? reported : n, false};
    }
    void close(Handle) override {}
    void setDeviceChangeCallback(std::function<void()>) override {}

private:
    std::uint8_t take() { return mPos < mSize ? mData[mPos++] : 0; }
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
    Handle mNext = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBackend backend(data, size);
    kvx::ScriptedPrompts prompts;
    kvx::DeviceLink link(backend, prompts);
    if (link.openPipes() != 0) std::abort();
    kvx::CommandProtocol protocol(link, prompts);

    for (int round = 0; round < 4 && link.isConnected(); ++round) {
        const std::uint16_t version = protocol.GetUSBFWVersion();
        (void)kvx::CommandProtocol::firmwareVersionText(version);
        std::uint16_t word = 0xFFFF;
        if (!protocol.GetChDiv(word) && word != 0) std::abort();
        const std::string serial = protocol.GetKVXSerialNumber();
        if (serial.size() > kvx::logger::kSerialNumberTextLength) std::abort();
        if (serial.find('\0') != std::string::npos) std::abort();
    }
    return 0;
}
