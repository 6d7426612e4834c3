#pragma once

// One acquisition of the "sequence" scenario the way the program runs it: the
// reader and converter threads over a DeviceLink on the given backend, with
// the store's own converter target, START and STOP through the command
// protocol. Afterwards every channel's readings in the store are followed from
// block to block: each sample must be the one before it plus 1 (mod 509).
// The logger is meant to run unpaced; the DATA reads pause while the packet
// ring is half full (HalfRingBackend), so nothing is lost to a slow converter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

class UsbBackend;

namespace sim {
class SimulatedLogger;
}

namespace test {

struct SequenceAcquisition {
    bool arrived = false;            // the store got the blocks asked for in time
    std::size_t blocks = 0;          // blocks in the store
    std::size_t breaks = 0;          // samples, over all channels, that do not continue their channel
    std::uint64_t incomplete = 0;    // packets the reader dropped unfinished
    std::uint64_t dropped = 0;       // packets the packet ring had no room for
    std::uint64_t lostInLogger = 0;  // packets the logger's FIFO had no room for
    std::uint64_t split = 0;         // packets the logger delivered in two reads
    std::vector<std::string> messages;
};

// `logger` is the one behind `backend`; the run ends once `blocks` blocks are in the store.
SequenceAcquisition runSequenceAcquisition(UsbBackend& backend, sim::SimulatedLogger& logger, std::size_t blocks);

// Prints the run (named `over`, with the split size k) and checks that a run
// whose logger split about `splitsExpected` packets in two reads lost nothing:
// no break in any channel, nothing dropped, at most the one packet STOP cut short.
void expectWholeSplitRun(const SequenceAcquisition& run, const char* over, std::uint32_t k,
                         std::uint64_t splitsExpected);

}  // namespace test
}  // namespace kvx
