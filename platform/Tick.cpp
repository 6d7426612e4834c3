/*
 * Cuts the steady clock to a 32-bit millisecond tick, unaffected by wall-clock changes.
 */
#include "platform/Tick.h"

#include <chrono>

namespace kvx {

std::uint32_t tickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace kvx
