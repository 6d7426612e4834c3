/*
 * Answers questions about a protocol number by table lookup and plain comparisons, without any
 * state; ElmWriter picks its framing, header form and length limit from these answers.
 */
#include "simulator/ElmProtocol.h"

#include <array>

namespace kvx::sim::elmprotocol {

namespace {

// Indexed by protocol number, so the order is fixed and slot 0 stays empty. name() gives numbers
// outside 0 to kLast an empty view.
constexpr std::array<std::string_view, kLast + 1> kNames = {
    "",
    "SAE J1850 PWM",
    "SAE J1850 VPW",
    "ISO 9141-2",
    "ISO 14230-4 (KWP 5BAUD)",
    "ISO 14230-4 (KWP FAST)",
    "ISO 15765-4 (CAN 11/500)",
    "ISO 15765-4 (CAN 29/500)",
    "ISO 15765-4 (CAN 11/250)",
    "ISO 15765-4 (CAN 29/250)",
    "SAE J1939 (CAN 29/250)",
    "USER1 CAN (11* /125)",
    "USER2 CAN (11* /50)",
};

}  // namespace

std::string_view name(int protocol) {
    return protocol >= 0 && protocol <= kLast ? kNames[static_cast<std::size_t>(protocol)] : std::string_view();
}

bool isCan(int protocol) { return protocol >= 6 && protocol <= kLast; }

bool isCan29(int protocol) { return protocol == 7 || protocol == 9 || protocol == 0xA; }

bool hasLengthInHeader(int protocol) { return protocol == 4 || protocol == 5; }

bool hasBusInit(int protocol) { return protocol >= 3 && protocol <= 5; }

}  // namespace kvx::sim::elmprotocol
