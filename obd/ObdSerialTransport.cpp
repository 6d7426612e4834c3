/*
 * Opens a serial port, finds the rate at which an adapter identifies itself, and configures it
 * before requests and answers pass through as text. The connection runs in a fixed order: open,
 * rate search, reset, settings, protocol. Each setup command waits for its prompt before the next
 * goes out. Setup commands and later requests fill the same output buffer, so the two must not
 * overlap.
 */
#include "obd/ObdSerialTransport.h"

#include <chrono>
#include <cstring>

#include "obd/ElmSetupReply.h"
#include "obd/SerialAdapterTexts.h"

namespace kvx {

namespace {

// How long a wrong rate's garbage may pause before it counts as over.
constexpr std::uint32_t kQuietMs = 50;

// Clamped at 0, because a negative remainder cast to unsigned would become a very long wait. Less
// than one millisecond left also counts as expired.
std::uint32_t msLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

}  // namespace

ObdSerialTransport::ConnectResult ObdSerialTransport::connect(const Options& options) {
    mMessage.clear();
    // Baud 0 asks for a search, which opens the port at the first search rate; any other baud is
    // the only rate tried.
    const std::uint32_t firstRate = options.baud != 0 ? options.baud : kSearchRates[0];
    const SerialPort::OpenResult opened = mPort.open(options.port, firstRate);
    if (opened != SerialPort::OpenResult::Opened) {
        mMessage = serialtext::openFailed(opened, options.port);
        return ConnectResult::PortFailed;
    }
    mGoneMessage = serialtext::adapterGone(options.port);
    const std::span<const std::uint32_t> rates =
        options.baud != 0 ? std::span<const std::uint32_t>(&options.baud, 1) : std::span<const std::uint32_t>(kSearchRates);
    // Setup runs only after a rate is found, since its commands need a readable line. Either
    // failure closes the port, after the message has been chosen from its state.
    if (!findRate(rates, options.searchReplyMs) || !setUp(options.protocol)) {
        mMessage = mPort.gone() ? mGoneMessage : serialtext::noAdapter(options.port);
        mPort.close();
        return ConnectResult::NoAdapter;
    }
    return ConnectResult::Connected;
}

ObdSerialTransport::Reply ObdSerialTransport::ask(std::string_view command, std::uint32_t timeoutMs) {
    // One byte is reserved for the CR that ends the command.
    if (command.size() + 1 > mOut.size()) return Reply::Silent;
    std::memcpy(mOut.data(), command.data(), command.size());
    mOut[command.size()] = '\r';
    if (!mPort.write(mOut.data(), command.size() + 1, timeoutMs)) return mPort.gone() ? Reply::Gone : Reply::Silent;

    ElmSetupReply reply;
    std::array<std::uint8_t, 128> in{};
    // The clock starts after the write, which has its own timeout, so a call can last about twice
    // timeoutMs. Draining garbage shares this deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reply.prompted()) {
        const std::uint32_t left = msLeft(deadline);
        if (left == 0) break;
        const std::size_t n = mPort.read(in.data(), in.size(), left);
        if (mPort.gone()) return Reply::Gone;
        reply.feed(in.data(), n);
        if (reply.garbled()) {
            // Let the rest of the garbage arrive and go, so the next rate
            // starts on a quiet line.
            while (msLeft(deadline) > 0 && mPort.read(in.data(), in.size(), kQuietMs) > 0) {
            }
            // Clears what is still buffered if the deadline ended the draining before the line
            // went quiet.
            mPort.discardInput();
            return Reply::Garbled;
        }
    }
    if (!reply.prompted()) return Reply::Silent;
    return reply.identified() ? Reply::Identified : Reply::Prompted;
}

bool ObdSerialTransport::findRate(std::span<const std::uint32_t> rates, std::uint32_t replyMs) {
    for (const std::uint32_t rate : rates) {
        if (!mPort.setBaud(rate)) continue;
        mPort.discardInput();
        // A second try for an adapter that still held part of a line from a
        // wrong rate: it answers that with "?", and the next "ATI" cleanly.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Reply reply = ask("ATI", replyMs);
            if (reply == Reply::Identified) return true;
            // Only a prompt without an identification earns the second try. Silence or garbage
            // moves on to the next rate, and a lost port ends the search.
            if (reply != Reply::Prompted) {
                if (reply == Reply::Gone) return false;
                break;
            }
        }
    }
    return false;
}

bool ObdSerialTransport::setUp(unsigned protocol) {
    // The reset comes first because it would undo the settings that follow. It must bring the
    // identification, while for those a bare prompt is enough.
    if (ask("ATZ", kResetReplyMs) != Reply::Identified) return false;
    constexpr std::string_view kSettings[] = {"ATE0", "ATL0", "ATS1", "ATH1"};
    for (const std::string_view setting : kSettings) {
        const Reply reply = ask(setting, kSetupReplyMs);
        if (reply != Reply::Prompted && reply != Reply::Identified) return false;
    }
    // One digit is sent: protocol 6 gives "ATSP6". The array has no terminator, so its size is
    // passed along.
    const char protocolCommand[] = {'A', 'T', 'S', 'P', static_cast<char>('0' + (protocol % 10))};
    const Reply reply = ask(std::string_view(protocolCommand, sizeof protocolCommand), kSetupReplyMs);
    return reply == Reply::Prompted || reply == Reply::Identified;
}

bool ObdSerialTransport::write(std::string_view request, std::uint32_t timeoutMs) {
    std::size_t n = 0;
    for (const char c : request) {
        // The adapter takes CR alone as the end of a command: "010C\r\n" leaves as five bytes.
        if (c == '\n') continue;
        // A request that does not fit is refused before anything is sent.
        if (n == mOut.size()) return false;
        mOut[n++] = static_cast<std::uint8_t>(c);
    }
    return mPort.write(mOut.data(), n, timeoutMs);
}

std::size_t ObdSerialTransport::read(char* text, std::size_t capacity, std::uint32_t timeoutMs) {
    return mPort.read(reinterpret_cast<std::uint8_t*>(text), capacity, timeoutMs);
}

}  // namespace kvx
