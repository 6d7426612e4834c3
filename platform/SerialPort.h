#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvx {

// One serial port (a USB-serial or ACM adapter, a Bluetooth rfcomm binding, a
// pseudo-terminal) through the terminal interface: 8N1, raw, no flow control,
// DTR and RTS raised for the adapters powered or woken by them, opened for
// this program alone (an advisory lock and the terminal's exclusive mode). The
// same code serves real ports and pseudo-terminals, which the port library
// cannot open by name.
//
// A port that vanishes (unplugged, out of Bluetooth range, a pseudo-terminal's
// far end closed) makes a read or write fail: from then on gone() holds and
// every call returns at once. One thread at a time reads and writes.
class SerialPort {
public:
    enum class OpenResult { Opened, NotFound, Busy, NotPermitted, NotSerial, Failed };

    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens `path` at `baud` (closing a port still open first).
    OpenResult open(std::string_view path, std::uint32_t baud);
    void close();
    bool isOpen() const { return mFd >= 0; }
    const std::string& path() const { return mPath; }

    // Changes the rate of an open port; false for a rate it does not take.
    bool setBaud(std::uint32_t baud);
    std::uint32_t baud() const { return mBaud; }

    // Waits at most `timeoutMs` for bytes and reads what is there, at most
    // `capacity`: the count, 0 when nothing came in time or the port is gone.
    std::size_t read(std::uint8_t* into, std::size_t capacity, std::uint32_t timeoutMs);
    // Writes all of `data` within `timeoutMs`; false when it could not.
    bool write(const std::uint8_t* data, std::size_t length, std::uint32_t timeoutMs);
    // Drops what was received and not yet read.
    void discardInput();

    bool gone() const { return mGone.load(); }

    // The terminal speed constant of a rate, 0 for a rate without one.
    static unsigned speedOf(std::uint32_t baud);

private:
    void markGone() { mGone.store(true); }

    int mFd = -1;
    std::string mPath;
    std::uint32_t mBaud = 0;
    std::atomic<bool> mGone{false};
};

}  // namespace kvx
