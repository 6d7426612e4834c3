// The OBD link's line assembler over arbitrary packets. Input: a series of
// packets, each a length byte (the count the read reported, 0..255) and then
// up to that many bytes. Every line must fit the line buffer and be
// NUL-terminated, every raw text must fit a packet.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "device/LoggerContract.h"
#include "obd/ObdLineAssembler.h"

namespace {

struct CheckingSink final : kvx::ObdLineSink {
    void rawText(const char* text, std::size_t length) override {
        if (length > kvx::logger::kObdTextMax || text[length] != '\0') std::abort();
    }
    void prompt() override {}
    void line(const char* text, std::size_t length) override {
        if (length == 0 || length > kvx::ObdLineAssembler::kMaxLine || text[length] != '\0') std::abort();
        // A whole line ends in its "\n"; only a cut one may not.
        if (text[length - 1] != '\n' && length != kvx::ObdLineAssembler::kMaxLine) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckingSink sink;
    kvx::ObdLineAssembler assembler(sink);
    std::size_t at = 0;
    while (at < size) {
        const std::size_t count = data[at++];
        std::uint8_t packet[256] = {};
        std::size_t copied = 0;
        while (copied < count && at < size) packet[copied++] = data[at++];
        assembler.feedPacket(packet, count);
        if (assembler.pendingLength() > kvx::ObdLineAssembler::kMaxLine) std::abort();
    }
    return 0;
}
