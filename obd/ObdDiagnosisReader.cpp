/*
 * Turns Mode 01, 02 and 09 answer lines in hex text into one VehicleDiagnosis and notifies the
 * listener. Each answer method unpacks its line into the shared mMessage buffer and checks the
 * length before it uses the bytes. Readiness goes through a table of units, which statusChanged()
 * sums up afresh; freeze frame and identity stay with the first unit that gave one, until forget()
 * or, for the frame, codesCleared() releases it. answerEnded() has to come between answers, or
 * lines of units without header go on adding up.
 */
#include "obd/ObdDiagnosisReader.h"

#include <algorithm>

#include "device/HexText.h"
#include "obd/DiagnosisListener.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdValueDecoder.h"

namespace kvx {
namespace {

constexpr std::uint8_t kStatusPid = 0x01;
constexpr std::uint8_t kCycleStatusPid = 0x41;
constexpr std::uint8_t kFrameCodePid = 0x02;
constexpr std::uint8_t kVinPid = 0x02;
constexpr std::uint8_t kCalibrationIdPid = 0x04;
constexpr std::uint8_t kCvnPid = 0x06;
constexpr std::uint8_t kEcuNamePid = 0x0A;
// Mode 09 on the buses other than CAN: four data bytes a line.
constexpr std::size_t kInfoBytesPerLine = 4;

// PIDs 00, 20, 40 and so on carry a bit mask of the supported PIDs, not a value.
bool isMaskPid(std::uint8_t pid) { return pid % 0x20 == 0; }

// The bytes of the plain form ("41 01 81 07 ", three characters a byte) into `out`; their count.
std::size_t plainBytes(std::string_view plain, std::span<std::uint8_t> out) {
    std::size_t n = 0;
    // Both digits must be there, the blank after them need not: "41 01 81 07 " has 12 characters
    // and gives four bytes, read at 0, 3, 6 and 9. A full `out` ends the loop too, so a long line
    // is cut.
    for (std::size_t at = 0; at + 1 < plain.size() && n < out.size() && plain[at] != '\r'; at += 3)
        out[n++] = static_cast<std::uint8_t>(readHexByte(plain, at));
    return n;
}

// A text of the vehicle's bytes: NULs (padding) left out.
template <std::size_t N>
void assignText(BoundedText<N>& text, std::span<const std::uint8_t> bytes) {
    std::array<char, N> chars{};
    std::size_t n = 0;
    // NULs are dropped wherever they stand, so "ECM" NUL "-EngineControl" joins to
    // "ECM-EngineControl". Characters beyond N are left out.
    for (const std::uint8_t b : bytes)
        if (b != 0 && n < N) chars[n++] = static_cast<char>(b);
    text.assign(std::string_view(chars.data(), n));
}

}  // namespace

void ObdDiagnosisReader::forget() {
    mDiagnosis = VehicleDiagnosis{};
    mUnits = {};
    // The owners go with the data, so the next unit to answer can claim the frame and the
    // identity.
    mFrameUnit.reset();
    mIdentityUnit.reset();
    mVin = mCalibrationIds = mCvns = mEcuName = InfoItem{};
    changed();
}

void ObdDiagnosisReader::answerEnded() {
    // Only the marks go; the stored status stays shown until the next answer's first line replaces
    // it.
    for (UnitStatus& u : mUnits) u.inAnswer01 = u.inAnswer41 = false;
}

ObdDiagnosisReader::UnitStatus& ObdDiagnosisReader::unit(std::uint32_t ecu) {
    // `used` marks a taken entry, not the number, since 0 is a valid key: the units without header
    // share it.
    for (UnitStatus& u : mUnits)
        if (u.used && u.ecu == ecu) return u;
    for (UnitStatus& u : mUnits) {
        if (u.used) continue;
        u = UnitStatus{};
        u.ecu = ecu;
        u.used = true;
        return u;
    }
    return mUnits.back();  // more units than the table holds: the last stands for the rest
}

void ObdDiagnosisReader::statusAnswer(std::string_view plain, std::uint32_t ecu) {
    const std::size_t n = plainBytes(plain, mMessage);
    // Mode byte, PID and four data bytes; a shorter line changes nothing.
    if (n < 6) return;
    const std::array<std::uint8_t, 4> data{mMessage[2], mMessage[3], mMessage[4], mMessage[5]};
    const readiness::MonitorBits bits = readiness::monitorBits(data);
    UnitStatus& u = unit(ecu);
    // A unit without header answering again within one answer is another unit: they add up.
    if (mMessage[1] == kStatusPid) {
        // Read before the mark is set: in one answer, lines without header reporting 1 and 2 codes
        // give 3, while the first line of the next answer starts again. A unit with a header
        // always replaces its own status.
        const bool add = ecu == 0 && u.inAnswer01;
        u.inAnswer01 = true;
        u.hasStatus = true;
        u.mil = (add && u.mil) || readiness::milOn(data);
        u.codes = (add ? u.codes : 0u) + readiness::codeCount(data);
        u.compression = (add && u.compression) || readiness::compressionIgnition(data);
        u.sinceClear = add ? readiness::MonitorBits{static_cast<std::uint16_t>(u.sinceClear.supported | bits.supported),
                                                    static_cast<std::uint16_t>(u.sinceClear.incomplete | bits.incomplete)}
                           : bits;
    } else if (mMessage[1] == kCycleStatusPid) {
        // PID 41 has a mark of its own, so a PID 01 line in the same answer does not make this one
        // add up.
        const bool add = ecu == 0 && u.inAnswer41;
        u.inAnswer41 = true;
        u.hasCycle = true;
        u.thisCycle = add ? readiness::MonitorBits{static_cast<std::uint16_t>(u.thisCycle.supported | bits.supported),
                                                   static_cast<std::uint16_t>(u.thisCycle.incomplete | bits.incomplete)}
                          : bits;
    } else {
        return;
    }
    statusChanged();
}

void ObdDiagnosisReader::statusChanged() {
    // Everything is summed anew from the table, so a unit's new answer takes the place of its old
    // share instead of being counted twice.
    readiness::MonitorBits since, cycle;
    bool any = false, anyCycle = false, mil = false, compression = false;
    unsigned codes = 0;
    for (const UnitStatus& u : mUnits) {
        if (!u.used) continue;
        if (u.hasStatus) {
            // Incomplete counts only where the unit supports the monitor.
            since.supported |= u.sinceClear.supported;
            since.incomplete |= static_cast<std::uint16_t>(u.sinceClear.supported & u.sinceClear.incomplete);
            mil = mil || u.mil;
            codes += u.codes;
            compression = compression || u.compression;
            any = true;
        }
        if (u.hasCycle) {
            cycle.supported |= u.thisCycle.supported;
            cycle.incomplete |= static_cast<std::uint16_t>(u.thisCycle.supported & u.thisCycle.incomplete);
            anyCycle = true;
        }
    }
    VehicleDiagnosis& d = mDiagnosis;
    d.statusKnown = any;
    d.mil = mil;
    // Summed in a wider type and capped here: 300 codes show as 255, where a bare cast would give
    // 44.
    d.codeCount = static_cast<std::uint8_t>(std::min(codes, 255u));
    d.compressionIgnition = compression;
    // A PID 41 answer alone gives no rows, because the ignition kind that decodeRows() needs is
    // taken from PID 01 only.
    if (any) {
        readiness::decodeRows(compression, since, anyCycle ? std::optional(cycle) : std::nullopt, d.readiness);
    } else {
        d.readiness.clear();
    }
    changed();
}

void ObdDiagnosisReader::freezeFrameAnswer(std::string_view plain, std::uint32_t ecu) {
    const std::size_t n = plainBytes(plain, mMessage);
    // "42 PP FF data...": frame 0 only, as asked.
    if (n < 4 || mMessage[2] != 0) return;
    const std::uint8_t pid = mMessage[1];
    FreezeFrame& frame = mDiagnosis.freezeFrame;
    if (pid == kFrameCodePid) {
        // Once a unit owns the frame, codes from other units are ignored, so code and values come
        // from the same unit.
        if (n < 5 || (mFrameUnit && *mFrameUnit != ecu)) return;
        const std::uint16_t raw = static_cast<std::uint16_t>(mMessage[3] << 8 | mMessage[4]);
        if (raw == 0) {
            // No frame stored (yet): another unit may have one.
            if (!mFrameUnit) frame = FreezeFrame{};
            if (mFrameUnit) return;
            changed();
            return;
        }
        constexpr std::string_view kDigits = "0123456789ABCDEF";
        // One hex digit for each four bits, so bytes 01 33 become "0133". The top digit needs no
        // mask, as raw has only 16 bits.
        const char rawText[4] = {kDigits[raw >> 12], kDigits[raw >> 8 & 0xF], kDigits[raw >> 4 & 0xF], kDigits[raw & 0xF]};
        const std::optional<TroubleCodeText> code = formatCode(std::string_view(rawText, 4));
        // Another code means another frame, whose values must not mix with the old ones. The same
        // code read again keeps them.
        if (frame.code != code) frame.values.clear();
        frame.code = code;
        mFrameUnit = ecu;
        changed();
        return;
    }
    // PID 02 has to be answered first: until it has named the owner and the code, masks and values
    // are dropped.
    if (!mFrameUnit || *mFrameUnit != ecu || !frame.code) return;
    if (isMaskPid(pid)) {
        if (n < 7) return;
        // The first data byte goes to the top, so data 80 00 00 00 gives 0x80000000, the bit for
        // the PID right after the mask's own.
        const std::uint32_t mask = static_cast<std::uint32_t>(mMessage[3]) << 24 | static_cast<std::uint32_t>(mMessage[4]) << 16 |
                                   static_cast<std::uint32_t>(mMessage[5]) << 8 | mMessage[6];
        if (mListener) mListener->freezeFramePids(pid, mask);
        return;
    }
    std::array<std::uint8_t, 4> data{};
    // A PID with fewer than four data bytes leaves the rest zero, and longer data is cut. At least
    // one byte is there, since n is 4 or more.
    std::copy_n(mMessage.begin() + 3, std::min<std::size_t>(n - 3, data.size()), data.begin());
    bool any = false;
    // One PID can fill several catalogue items, each decoded from the same bytes.
    for (const ObdCatalogueItem& item : obdcatalogue::items()) {
        if (item.pid != pid) continue;
        const ObdDecodedValue decoded = obdvalue::decode(pid, item.valueIndex, data);
        FreezeFrameValue value{.pid = pid,
                               .valueIndex = item.valueIndex,
                               .value = decoded.value,
                               .text = BoundedText<FreezeFrameValue::kTextChars>(decoded.textView()),
                               .name = item.shortName.view(),
                               .description = item.description.view(),
                               .unit = item.unit.view()};
        // PID and value index together identify a value, so a repeated answer updates its entry in
        // place and adds no duplicate.
        auto same = std::find_if(frame.values.begin(), frame.values.end(), [&](const FreezeFrameValue& v) {
            return v.pid == pid && v.valueIndex == item.valueIndex;
        });
        if (same != frame.values.end()) {
            *same = value;
        } else {
            (void)frame.values.push_back(value);
        }
        any = true;
    }
    if (any) changed();
}

void ObdDiagnosisReader::vehicleInfoAnswer(std::string_view plain, std::uint32_t ecu, bool canFraming) {
    const std::size_t n = plainBytes(plain, mMessage);
    if (n < 3) return;
    const std::uint8_t pid = mMessage[1];
    // Checked before the unit is claimed, so an answer to another PID, such as the mask 00, does
    // not tie the identity to its sender.
    if (pid != kVinPid && pid != kCalibrationIdPid && pid != kCvnPid && pid != kEcuNamePid) return;
    if (mIdentityUnit && *mIdentityUnit != ecu) return;
    mIdentityUnit = ecu;
    // The third byte, item count or line number, is no data; with n at 3 the span is empty.
    const std::span<const std::uint8_t> data(mMessage.data() + 3, n - 3);
    if (canFraming) {
        infoItem(pid, data, 0);
    } else {
        // The line's number, from 1; four data bytes each.
        const std::uint8_t line = mMessage[2];
        if (line == 0) return;
        infoItem(pid, data.first(std::min(data.size(), kInfoBytesPerLine)), (line - 1u) * kInfoBytesPerLine);
    }
    identityChanged(pid);
}

void ObdDiagnosisReader::infoItem(std::uint8_t pid, std::span<const std::uint8_t> data, std::size_t at) {
    // The last case stands for the ECU name, as the caller lets only four PIDs through.
    InfoItem& item = pid == kVinPid ? mVin : pid == kCalibrationIdPid ? mCalibrationIds : pid == kCvnPid ? mCvns : mEcuName;
    if (at == 0) item.length = 0;  // the first line, or a whole message: the item anew
    if (at >= item.bytes.size()) return;
    const std::size_t count = std::min(data.size(), item.bytes.size() - at);
    std::copy_n(data.begin(), count, item.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    // The length is the furthest byte written, so a line that comes twice does not shorten the
    // item.
    item.length = std::max(item.length, at + count);
}

void ObdDiagnosisReader::identityChanged(std::uint8_t pid) {
    // Rebuilt from all bytes collected so far, so on the older buses the shown text grows with
    // each line.
    VehicleDiagnosis& d = mDiagnosis;
    switch (pid) {
    case kVinPid:
        // The older buses pad the 17 characters to five lines with leading NULs.
        assignText(d.vin, std::span<const std::uint8_t>(mVin.bytes.data(), mVin.length));
        break;
    case kCalibrationIdPid:
        d.calibrationIds.clear();
        for (std::size_t at = 0; at < mCalibrationIds.length; at += VehicleDiagnosis::kCalibrationIdChars) {
            BoundedText<VehicleDiagnosis::kCalibrationIdChars> id;
            // The last ID may still be incomplete while its lines come in.
            const std::size_t size = std::min(VehicleDiagnosis::kCalibrationIdChars, mCalibrationIds.length - at);
            assignText(id, std::span<const std::uint8_t>(mCalibrationIds.bytes.data() + at, size));
            (void)d.calibrationIds.push_back(id);
        }
        break;
    case kCvnPid:
        d.cvns.clear();
        // Only whole numbers of four bytes are taken, highest byte first: 6 bytes give one CVN, 8
        // give two.
        for (std::size_t at = 0; at + 4 <= mCvns.length; at += 4) {
            const std::uint8_t* b = mCvns.bytes.data() + at;
            (void)d.cvns.push_back(static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                                   static_cast<std::uint32_t>(b[2]) << 8 | b[3]);
        }
        break;
    default:
        // "ECM" NUL "-EngineControl" and NULs to 20 bytes.
        assignText(d.ecuName, std::span<const std::uint8_t>(mEcuName.bytes.data(), mEcuName.length));
        break;
    }
    changed();
}

void ObdDiagnosisReader::codesCleared() {
    mDiagnosis.freezeFrame = FreezeFrame{};
    // With the owner released, any unit may claim the next frame.
    mFrameUnit.reset();
    changed();
}

void ObdDiagnosisReader::changed() {
    // Without a listener the diagnosis is still filled, only nobody is told.
    if (mListener) mListener->diagnosisChanged();
}

}  // namespace kvx
