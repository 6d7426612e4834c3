// The math channel's value in the settings (a file the user or a later program
// may have changed): any bytes read as nothing or as a definition the program
// can use, which it writes back to a value that reads the same again.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "graph/MathChannelSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto math = kvx::parseMathChannel(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!math) return 0;
    if (static_cast<int>(math->operation) >= kvx::kMathOperationCount || math->sourceA >= kvx::logger::kMaxChannels ||
        math->sourceB >= kvx::logger::kMaxChannels || math->colour > 0xFFFFFFu || !std::isfinite(math->unitsPerDiv) ||
        !(math->unitsPerDiv > 0.0))
        std::abort();
    const auto again = kvx::parseMathChannel(kvx::mathChannelText(*math));
    if (!again || !(*again == *math)) std::abort();
    return 0;
}
