// Reference files of the library: any bytes decode to nothing or to a valid
// reference that encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "graph/ReferenceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto trace = kvx::referencefile::decode(std::span(data, size));
    if (trace) {
        if (!trace->valid()) std::abort();
        const auto bytes = kvx::referencefile::encode(*trace);
        if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();
    }
    return 0;
}
