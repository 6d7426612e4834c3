/*
 * Answers each queue call with failure, so callers take their refusal paths: false for requests
 * and selections, 0 bytes for reads. Only enqueue() also sets the status text.
 */
#include "obd/RefusingObdRequestQueue.h"

#include "obd/Cp1250Literal.h"
#include "obd/ObdInterfaceModel.h"

namespace kvx {

namespace {
constexpr Cp1250Literal<64> kNoLink = "Nincs kapcsolat az OBD interfésszel.";
}  // namespace

bool RefusingObdRequestQueue::enqueue(std::string_view) {
    mModel.setStatus(kNoLink.view());
    return false;
}

bool RefusingObdRequestQueue::writeSelection(const Pids&) { return false; }

std::uint32_t RefusingObdRequestQueue::readRaw(std::uint8_t*, std::uint32_t, std::uint32_t) { return 0; }

}  // namespace kvx
