/*
 * Builds the simulated engine's answers to Mode 02 (freeze frame) and Mode 09 (vehicle
 * information) and passes them as bytes to an ElmWriter. An answer starts with the mode plus 0x40
 * and the PID. Both modes make their masks of supported PIDs with maskOf() and putMask(). All Mode
 * 09 data comes from infoOf(), so PID 00 announces just those PIDs that would be answered.
 */
#include "simulator/DiagnosisAnswers.h"

#include <algorithm>
#include <array>

#include "simulator/PidEncoding.h"

namespace kvx::sim {
namespace {

constexpr std::uint8_t kFrameCodePid = 0x02;
constexpr std::size_t kCalibrationIdBytes = 16;
constexpr std::size_t kEcuNameBytes = 20;
constexpr std::size_t kVinBytes = 17;
constexpr std::size_t kBytesPerLine = 4;
// Room for eight calibration IDs, 128 bytes; InfoData::put() drops what goes beyond.
constexpr std::size_t kMaxInfo = 8 * kCalibrationIdBytes;

// Bit (32 - n) for PID base + n; bit 0 when anything lies beyond.
std::uint32_t maskOf(std::uint8_t base, std::span<const std::uint8_t> pids) {
    std::uint32_t mask = 0;
    for (const std::uint8_t pid : pids) {
        // With base 0x00, PID 0x02 sets bit 30 and PID 0x20 sets bit 0; PIDs 02, 04, 06 and 0A
        // together give 0x54400000. The sums are done in int, so a base of 0xE0 does not wrap.
        if (pid > base && pid <= base + 32) mask |= 1u << (32 - (pid - base));
        if (pid > base + 32) mask |= 1u;
    }
    return mask;
}

void putMask(std::uint8_t* at, std::uint32_t mask) {
    // Highest byte first, as the bus carries it: 0x54400000 becomes 54 40 00 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(mask >> (24 - 8 * i));
}

// The data items of a Mode 09 PID, and how many there are.
struct InfoData {
    std::array<std::uint8_t, kMaxInfo> bytes{};
    std::size_t length = 0;
    std::uint8_t items = 0;
    // `text` NUL-padded to `size` bytes.
    void put(std::string_view text, std::size_t size) {
        const std::size_t at = length;
        for (std::size_t i = 0; i < size && at + i < bytes.size(); ++i)
            bytes[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
        length = std::min(bytes.size(), at + size);
    }
    // Counts one data item. put() alone does not count, so an item can be laid down in several
    // parts.
    void append(std::string_view text, std::size_t size) {
        put(text, size);
        ++items;
    }
};

InfoData infoOf(const ScenarioVehicle& v, std::uint8_t pid) {
    InfoData d;
    switch (pid) {
    case 0x02:
        if (!v.vin.empty()) d.append(v.vin, kVinBytes);
        break;
    case 0x04:
        for (const std::string& id : v.calibrationIds) d.append(id, kCalibrationIdBytes);
        break;
    case 0x06:
        for (const std::string& id : v.calibrationIds) {
            const std::uint32_t cvn = calibrationVerificationNumber(id);
            const char bytes[4] = {static_cast<char>(cvn >> 24), static_cast<char>(cvn >> 16), static_cast<char>(cvn >> 8),
                                   static_cast<char>(cvn)};
            // The length is given explicitly because a CVN may contain zero bytes, which would end
            // a C string early.
            d.append(std::string_view(bytes, 4), 4);
        }
        break;
    case 0x0A: {
        if (v.ecuName.empty()) break;
        const std::size_t dash = v.ecuName.find('-');
        if (dash == std::string::npos) {
            d.append(v.ecuName, kEcuNameBytes);
            break;
        }
        const std::string_view name(v.ecuName);
        // "ECM-Engine" becomes "ECM" and one NUL, then "-Engine" padded to 16 bytes: the dash
        // opens the second part. Only the second part is counted, so the name stays one item.
        d.put(name.substr(0, dash), 4);
        d.append(name.substr(dash), kEcuNameBytes - 4);
        break;
    }
    default: break;
    }
    return d;
}

}  // namespace

std::uint32_t calibrationVerificationNumber(const std::string& calibrationId) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // Runs over exactly 16 bytes, with NULs after a short ID and a long one cut, so the sum covers
    // the same bytes that infoOf() puts out for PID 04.
    for (std::size_t i = 0; i < kCalibrationIdBytes; ++i) {
        crc ^= i < calibrationId.size() ? static_cast<std::uint8_t>(calibrationId[i]) : 0u;
        // The bracket is all ones when the lowest bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool writeFreezeFrame(ElmWriter& writer, const VehicleModel& model, std::uint8_t pid, std::uint8_t frame) {
    if (frame != 0) return false;
    const ScenarioFreezeFrame& f = model.freezeFrame();
    // Three bytes of head and room for four of data, which is also the most that an encoded value
    // may take here.
    std::array<std::uint8_t, 7> answer{0x42, pid, 0x00};
    if (pid == kFrameCodePid) {
        answer[3] = static_cast<std::uint8_t>(f.code >> 8);
        answer[4] = static_cast<std::uint8_t>(f.code);
        writer.message(answer.data(), 5);
        return true;
    }
    // PID 02 is listed even without a stored code, so the mask for PID 00 is then 0x40000000 and
    // not empty.
    std::array<std::uint8_t, 64> pids{kFrameCodePid};
    std::size_t count = 1;
    if (f.code != 0)
        for (const auto& [valuePid, value] : f.values)
            if (count < pids.size()) pids[count++] = valuePid;
    if (pid % 0x20 == 0) {
        const std::uint32_t mask = maskOf(pid, std::span<const std::uint8_t>(pids.data(), count));
        // A later mask PID with nothing above it gets no answer: with values up to PID 0x0C, PID
        // 0x20 ends here.
        if (mask == 0 && pid != 0) return false;
        putMask(answer.data() + 3, mask);
        writer.message(answer.data(), 7);
        return true;
    }
    // Without a code there is no frame, even if the scenario lists values; the masks above leave
    // them out as well.
    if (f.code == 0) return false;
    for (const auto& [valuePid, value] : f.values) {
        if (valuePid != pid) continue;
        const std::size_t n = encodeMode01Value(pid, value, answer.data() + 3);
        writer.message(answer.data(), 3 + n);
        return true;
    }
    return false;
}

bool writeVehicleInfo(ElmWriter& writer, const ScenarioVehicle& vehicle, std::uint8_t pid, bool can) {
    if (pid == 0x00) {
        std::array<std::uint8_t, 4> present{};
        std::size_t count = 0;
        for (const std::uint8_t info : {0x02, 0x04, 0x06, 0x0A})
            if (infoOf(vehicle, static_cast<std::uint8_t>(info)).items != 0) present[count++] = static_cast<std::uint8_t>(info);
        if (count == 0) return false;
        std::array<std::uint8_t, 7> answer{0x49, 0x00};
        std::size_t at = 2;
        if (!can) answer[at++] = 0x01;  // the older buses number even this one line
        putMask(answer.data() + at, maskOf(0x00, std::span<const std::uint8_t>(present.data(), count)));
        writer.message(answer.data(), at + 4);
        return true;
    }
    const InfoData data = infoOf(vehicle, pid);
    if (data.items == 0) return false;
    if (can) {
        std::array<std::uint8_t, 3 + kMaxInfo> message{0x49, pid, data.items};
        std::copy_n(data.bytes.begin(), data.length, message.begin() + 3);
        writer.message(message.data(), 3 + data.length);
        return true;
    }
    // Lines of four bytes; the VIN's 17 are padded in front to 20.
    std::array<std::uint8_t, 3 + kMaxInfo> padded{};
    // 3 + 17 bytes fill five lines. Calibration IDs, CVNs and the ECU name are multiples of four
    // already.
    const std::size_t pad = pid == 0x02 ? 3 : 0;
    std::copy_n(data.bytes.begin(), data.length, padded.begin() + static_cast<std::ptrdiff_t>(pad));
    const std::size_t total = pad + data.length;
    for (std::size_t line = 0; line * kBytesPerLine < total; ++line) {
        // 128 bytes make at most 32 lines, so the line number fits its byte.
        std::array<std::uint8_t, 3 + kBytesPerLine> message{0x49, pid, static_cast<std::uint8_t>(line + 1)};
        std::copy_n(padded.begin() + static_cast<std::ptrdiff_t>(line * kBytesPerLine), kBytesPerLine, message.begin() + 3);
        writer.message(message.data(), message.size());
    }
    return true;
}

}  // namespace kvx::sim
