#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx {

// What an ELM327 adapter said to one setup command ("ATI", "ATZ", "ATE0" ...),
// fed with the bytes as the serial port hands them over, up to its ">"
// prompt. At a wrong baud rate a UART turns every character into bytes that no
// adapter sends (high bytes, control characters): those make the reply
// garbled. Plain state machine, no buffer: it only remembers whether the
// words it looks for went by.
class ElmSetupReply {
public:
    void reset() { *this = ElmSetupReply{}; }
    // Reads `count` bytes; returns how many belonged to this reply (up to and
    // including its prompt: what follows is not its).
    std::size_t feed(const std::uint8_t* bytes, std::size_t count);

    bool empty() const { return mBytes == 0; }
    bool prompted() const { return mPrompted; }
    bool garbled() const { return mGarbled; }
    // "ELM327" (any case) came: the adapter's identification.
    bool identified() const { return mElmMatched == kElm.size(); }
    // "OK" came: the setting was taken.
    bool accepted() const { return mOkMatched == kOk.size(); }

private:
    static constexpr std::string_view kElm = "ELM327";
    static constexpr std::string_view kOk = "OK";
    static std::size_t advance(std::string_view word, std::size_t matched, char c);

    std::size_t mBytes = 0;
    std::size_t mElmMatched = 0;
    std::size_t mOkMatched = 0;
    bool mPrompted = false;
    bool mGarbled = false;
};

}  // namespace kvx
