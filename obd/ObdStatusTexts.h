#pragma once

#include "platform/Cp1250Literal.h"

namespace kvx::obdstatus {

// Status line texts of the OBD control panel that the program itself sets, as
// CP1250 bytes. The interpreter's own messages are in InterpreterMessages.
inline constexpr Cp1250Literal<64> kConnected = "Csatlakoztatva";
inline constexpr Cp1250Literal<64> kUnknownCommand = "Ismeretlen parancs.";
inline constexpr Cp1250Literal<64> kUnknownAnswer = "Ismeretlen válasz.";
inline constexpr Cp1250Literal<64> kReady = "Kész.";
inline constexpr Cp1250Literal<64> kTimeOut = "Időtúllépés, nincs válasz.";
inline constexpr Cp1250Literal<64> kConnecting = "Csatlakozás a járműhöz.";
inline constexpr Cp1250Literal<64> kDisconnecting = "Kapcsolat bontása.";
// A free command that does not fit one request packet is not sent at all:
// cutting it would send the interpreter a different command.
inline constexpr Cp1250Literal<80> kCommandTooLong = "A parancs túl hosszú (legfeljebb 60 karakter), nem lett elküldve.";
// Every slot of the command buffer waits for an answer: the request is not queued.
inline constexpr Cp1250Literal<80> kQueueFull = "A parancssor megtelt, a parancs nem lett elküldve.";

}  // namespace kvx::obdstatus
