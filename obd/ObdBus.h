#pragma once

#include <optional>
#include <string_view>

namespace kvx {

// Which kind of bus the interpreter talks to the car on, as far as the program
// knows. It decides how a single-line trouble-code answer is read: a CAN
// frame carries the code count after the service byte ("43 01 01 33 "), the
// other buses send lines of three codes without a count ("43 01 33 00 00 00 00 ").
enum class ObdBus { Unknown, Can, Other };

namespace obdbus {

// The bus of a protocol number as ATSP / ATDPN number them (one hex digit):
// 0 automatic (Unknown), 1..5 J1850 / ISO 9141 / KWP, 6..C CAN. Nothing for a
// character that is not such a digit.
std::optional<ObdBus> ofProtocolDigit(char digit);

// The answer to "atdpn": the protocol number, "A" first when the interpreter
// may search automatically ("A6", "3"), with the line end; "A0" and "0" (no
// protocol found yet) are Unknown. Nothing for any other line.
std::optional<ObdBus> ofProtocolNumberAnswer(std::string_view line);

// The bus of a request line selecting a protocol ("atsp6", "ATSP A8", "attp 3",
// the echo of the program's own request): nothing for any other line.
std::optional<ObdBus> ofProtocolSelection(std::string_view line);

// The bus named by an "atdp" answer ("ISO 15765-4 (CAN 11/500)",
// "AUTO, ISO 9141-2"); plain "AUTO" (not searched yet) is Unknown. Nothing
// for a line that names no protocol.
std::optional<ObdBus> ofProtocolName(std::string_view line);

}  // namespace obdbus
}  // namespace kvx
