#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "obd/ObdTransport.h"
#include "platform/SerialPort.h"

namespace kvx {

// A standalone ELM327 adapter on a serial port as the OBD link's transport.
// connect() opens the port, finds the adapter's rate (the chosen one, or each
// of kSearchRates in turn, asked "ATI" with a short time-out: silence or
// bytes that are not text mean a wrong rate) and then sets the chip up as the
// program wants it: ATZ, ATE0, ATL0, ATS1, ATH1, ATSP<protocol>. The answers'
// readers take every format, so nothing else is set.
//
// As a transport it writes each request up to its CR: an ELM327 ends a
// command at its CR, and a character that arrives while it works on the
// request may stop it, so the LF of the queued text stays behind. It reads
// what the port has. A port that vanishes makes it
// gone, with adapterGone() as the message. connect() blocks for the search:
// the window runs it on a worker, the command-line tool in line.
class ObdSerialTransport final : public ObdTransport {
public:
    static constexpr std::array<std::uint32_t, 5> kSearchRates{38400, 9600, 115200, 230400, 500000};
    static constexpr std::uint32_t kSearchReplyMs = 300;
    static constexpr std::uint32_t kResetReplyMs = 3000;
    static constexpr std::uint32_t kSetupReplyMs = 1000;

    struct Options {
        std::string port;
        std::uint32_t baud = 0;    // 0: search kSearchRates
        unsigned protocol = 0;     // ATSP digit, 0 = automatic
        std::uint32_t searchReplyMs = kSearchReplyMs;
    };
    enum class ConnectResult { Connected, PortFailed, NoAdapter };

    ObdSerialTransport() = default;

    // Opens and sets up; after a failure message() says why, naming the port.
    ConnectResult connect(const Options& options);
    void close() { mPort.close(); }
    bool isOpen() const { return mPort.isOpen(); }
    // The rate the adapter answered at (0 before a connect).
    std::uint32_t baud() const { return mPort.baud(); }
    const std::string& port() const { return mPort.path(); }
    const std::string& message() const { return mMessage; }

    bool write(std::string_view request, std::uint32_t timeoutMs) override;
    std::size_t read(char* text, std::size_t capacity, std::uint32_t timeoutMs) override;
    bool gone() const override { return mPort.gone(); }
    std::string_view goneMessage() const override { return mGoneMessage; }

private:
    enum class Reply { Identified, Prompted, Garbled, Silent, Gone };
    // Writes `command` with its CR and reads its reply up to the prompt.
    Reply ask(std::string_view command, std::uint32_t timeoutMs);
    bool findRate(std::span<const std::uint32_t> rates, std::uint32_t replyMs);
    bool setUp(unsigned protocol);

    SerialPort mPort;
    std::string mMessage;
    std::string mGoneMessage;
    std::array<std::uint8_t, 80> mOut{};
};

}  // namespace kvx
