// The serial adapter's setup-reply reader over arbitrary bytes, as a port hands
// them over. Input: the first byte picks where the bytes are split into two
// reads. Both splits must read the same reply as one read of everything, no
// feed may take more than it was given, and nothing is taken after the prompt.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "obd/ElmSetupReply.h"

namespace {

struct Seen {
    std::size_t taken = 0;
    bool prompted = false, garbled = false, identified = false, accepted = false;
    bool operator==(const Seen&) const = default;
};

Seen read(const std::uint8_t* data, std::size_t size, std::size_t split) {
    kvx::ElmSetupReply reply;
    Seen seen;
    const std::size_t first = reply.feed(data, split);
    if (first > split) std::abort();
    seen.taken = first;
    if (first == split) {
        const std::size_t second = reply.feed(data + split, size - split);
        if (second > size - split) std::abort();
        seen.taken += second;
    } else if (!reply.prompted()) {
        std::abort();  // only the prompt ends a reply early
    }
    if (reply.prompted() && reply.feed(data, size) != 0) std::abort();
    seen.prompted = reply.prompted();
    seen.garbled = reply.garbled();
    seen.identified = reply.identified();
    seen.accepted = reply.accepted();
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t split = data[0] % size;
    ++data;
    --size;
    const Seen whole = read(data, size, size);
    const Seen halves = read(data, size, split < size ? split : size);
    if (!(whole == halves)) std::abort();
    return 0;
}
