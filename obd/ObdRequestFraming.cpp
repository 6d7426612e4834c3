/*
 * Turns request texts into packets, with the free command taking the extra steps of cutting, CR LF
 * and a status text on refusal.
 */
#include "obd/ObdRequestFraming.h"

#include "device/ObdPacket.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdStatusTexts.h"

namespace kvx::obdrequest {

std::size_t frame(std::string_view text, Packet& packet) { return buildObdRequest(text, packet.data()); }

std::size_t frameFreeCommand(std::string_view fieldText, Packet& packet, ObdInterfaceModel& model) {
    std::array<char, kFreeCommandChars + 2> text{};
    const std::size_t n = fieldText.size() < kFreeCommandChars ? fieldText.size() : kFreeCommandChars;
    for (std::size_t i = 0; i < n; ++i) text[i] = fieldText[i];
    text[n] = '\r';
    text[n + 1] = '\n';
    // 60 characters and CR LF make 62 bytes and a 64-byte packet; 61 characters give 0.
    const std::size_t length = frame(std::string_view(text.data(), n + 2), packet);
    if (length == 0) model.setStatus(obdstatus::kCommandTooLong.view());
    return length;
}

}  // namespace kvx::obdrequest
