#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx {

// Where the OBD link's bytes go and come from: the logger's OBD pipe, or a
// serial port with a standalone ELM327 adapter on it. The link thread is its
// only user while it runs, and it knows nothing else of the far end: it writes
// request texts and reads the interpreter's output as text.
class ObdTransport {
public:
    virtual ~ObdTransport() = default;

    // Writes one request, its text with CR LF as queued. False when it did not
    // go out in `timeoutMs`.
    virtual bool write(std::string_view request, std::uint32_t timeoutMs) = 0;
    // Waits at most `timeoutMs` for interpreter output and copies what came,
    // at most `capacity` characters, into `text`: the count, 0 when nothing
    // came. Returns at once once the transport is gone.
    virtual std::size_t read(char* text, std::size_t capacity, std::uint32_t timeoutMs) = 0;
    // The far end has gone for good (a serial port unplugged or out of
    // Bluetooth range): nothing more will come, and the link ends itself.
    virtual bool gone() const = 0;
    // What the user is told once the link has ended because the transport was
    // gone (UTF-8; empty: nothing, as for a vanished logger, which the device
    // link reports itself).
    virtual std::string_view goneMessage() const { return {}; }
};

}  // namespace kvx
