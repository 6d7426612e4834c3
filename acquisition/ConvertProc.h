#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "acquisition/ConvertTarget.h"
#include "acquisition/PacketDecoder.h"
#include "acquisition/PacketRing.h"

namespace kvx {

class Event;
class Prompts;

// Manual-reset event the converter sets after every batch: there are blocks to record.
inline constexpr std::string_view kNeedRecordEventName = "EVENT_NEED_RECORD";
inline constexpr std::uint32_t kNewPacketWaitMs = 100;
// How long either thread waits for "SEMAPHORE_WINDEX".
inline constexpr std::uint32_t kWriteIndexLockTimeoutMs = 10000;
inline constexpr std::string_view kConvertWriteIndexTimeoutMessage = "ConvertProc Timeout: windex hozzáférés";

// The program's packet decoder. Its OBD line buffer lasts for the whole run,
// so a line begun before a STOP, or before a reconnect, is completed later.
PacketDecoder& programPacketDecoder();

// Parameters of the converter thread, filled by the reader thread before it starts it.
struct ConvertParams {
    std::shared_ptr<Event> stopEvent;      // unnamed auto-reset event, set by the ending reader
    ConvertTarget* graphWindow = nullptr;  // where blocks and repaint requests go
    Prompts* prompts = nullptr;            // message boxes; may be null in tests
    PacketRing* ring = &PacketRing::program();
    PacketDecoder* decoder = &programPacketDecoder();
};

// Decodes one packet into a block on this thread's stack, with the scaling the
// target gives now, and hands the block to the target.
void convertPacket(PacketDecoder& decoder, std::span<const std::uint8_t, logger::kPacketSize> packet,
                   ConvertTarget& target);

// The converter thread. Wakes on "EVENT_NEWPACKET" (or every 100 ms), copies
// the write index under "SEMAPHORE_WINDEX" and decodes every packet up to it in
// order, requesting a repaint after each; then sets "EVENT_NEED_RECORD". Ends
// at the top of the pass after its stop event was set. Returns 0.
int ConvertProc(ConvertParams& params);

}  // namespace kvx
