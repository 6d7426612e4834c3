#pragma once

#include <cstdint>

namespace kvx {

// Where the graph reads the logger's current input dividers from: the
// channel-divider request of the command protocol, or a stand-in in tests.
class ChannelDividerSource {
public:
    virtual ~ChannelDividerSource() = default;
    // Two bits per channel, channel i in bits 2i and 2i+1 (0 = 0.2, 1 = 0.5,
    // 2 = 2, 3 = 5 V/div). False when the request failed; `word` is then 0.
    virtual bool getChannelDividers(std::uint16_t& word) = 0;
};

}  // namespace kvx
