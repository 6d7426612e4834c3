#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "acquisition/ConvertTarget.h"
#include "acquisition/PacketDecoder.h"
#include "acquisition/PacketRing.h"
#include "platform/Event.h"

namespace kvx {

class Prompts;

inline constexpr std::uint32_t kNewPacketWaitMs = 100;
inline constexpr std::string_view kConvertWriteIndexTimeoutMessage = "ConvertProc Timeout: windex hozzáférés";

// The program's packet decoder. Its OBD line buffer lasts for the whole run,
// so a line begun before a STOP, or before a reconnect, is completed later.
PacketDecoder& programPacketDecoder();

// Parameters of the converter thread, filled by the reader thread before it
// starts it; the reader owns the block (and its stop event) until the converter
// has ended. The converter waits on the ring's new-packet event and takes the
// ring's write-index lock.
struct ConvertParams {
    Event stopEvent{false, false};           // auto reset; set by the ending reader
    ConvertTarget* convertTarget = nullptr;  // where blocks and repaint requests go
    // "EVENT_NEED_RECORD" (manual reset), set after every batch: there are
    // blocks to record. The sample store's; may be null (nobody records).
    Event* needRecordEvent = nullptr;
    Prompts* prompts = nullptr;              // message boxes; may be null in tests
    std::uint32_t writeIndexLockTimeoutMs = kWriteIndexLockTimeoutMs;  // shorter in tests
    PacketRing* ring = &PacketRing::program();
    PacketDecoder* decoder = &programPacketDecoder();
};

// Decodes one packet into a block on this thread's stack, with the scaling the
// target gives now, and hands the block to the target.
void convertPacket(PacketDecoder& decoder, std::span<const std::uint8_t, logger::kPacketSize> packet,
                   ConvertTarget& target);

// The converter thread. Wakes on the ring's new-packet event (or every 100 ms),
// copies the write index under the ring's write-index lock, lets go of it, and
// decodes every packet up to that index in order (the target appends each block
// under the sample store's buffer lock), requesting a repaint after each; then
// sets the need-record event. Ends at the top of the pass after its stop event
// was set. Returns 0.
int ConvertProc(ConvertParams& params);

}  // namespace kvx
