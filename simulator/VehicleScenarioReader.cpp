/*
 * Checks a JSON description of a simulated car and copies it into the ScenarioVehicle that the
 * caller passes. readVehicle reads the single values and hands lists and nested objects to
 * helpers, which share the ScenarioReader and a path that grows with the nesting, so that fail()
 * can name the exact spot, such as one entry of a code list. An absent list, range or nested
 * object leaves what the struct already held. The order of reading matters twice: the fallback for
 * mil needs storedCodes, and the readiness names need compressionIgnition.
 */
#include "simulator/VehicleScenarioReader.h"

#include <optional>
#include <string_view>

#include "simulator/PidEncoding.h"
#include "simulator/ReadinessNames.h"

namespace kvx::sim {

namespace {

using Json = nlohmann::json;

// Takes either letter case, 'C' and 'c' both giving 12; an empty result lets callers tell a bad
// character from the digit 0.
std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// "P0133" -> 0x0133, "U0100" -> 0xC100: the letter and the first digit make the top four bits.
std::optional<std::uint16_t> codeValue(std::string_view text) {
    // A letter's place in this string is its two-bit value (P 0, C 1, B 2, U 3), so the order must
    // not change.
    constexpr std::string_view kLetters = "PCBU";
    if (text.size() != 5) return std::nullopt;
    // Clearing bit 0x20 turns a lower-case ASCII letter into its capital, so "p0133" reads the
    // same as "P0133".
    const auto letter = kLetters.find(static_cast<char>(text[0] & ~0x20));
    // A first digit above 3 would spill out of its two bits into the letter's: "P4" would give the
    // same four bits as "C0".
    if (letter == std::string_view::npos || text[1] < '0' || text[1] > '3') return std::nullopt;
    // "B1234" starts at 2 * 4 + 1 = 9, and the three hex digits shift in below it to make 0x9234.
    // The largest code, "U3FFF", is 0xFFFF, so the final cast loses nothing.
    unsigned value = static_cast<unsigned>(letter) * 4 + static_cast<unsigned>(text[1] - '0');
    for (std::size_t i = 2; i < 5; ++i) {
        const auto digit = hexDigit(text[i]);
        if (!digit) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(*digit);
    }
    return static_cast<std::uint16_t>(value);
}

// The old codes stay if the key is absent or its value is refused as a whole, while an empty array
// empties the list. Order and duplicates are kept as given. A bad entry ends the reading with the
// codes before it already in the list.
void readCodes(ScenarioReader& r, const Json& json, const char* key, const std::string& path,
               std::vector<std::uint16_t>& codes) {
    const auto it = json.find(key);
    if (it == json.end()) return;
    const std::string field = path + "." + key;
    if (!it->is_array()) {
        r.fail(field, "must be a list of codes such as \"P0133\"");
        return;
    }
    if (it->size() > kMaxScenarioCodes) {
        r.fail(field, "has more than " + std::to_string(kMaxScenarioCodes) + " codes");
        return;
    }
    codes.clear();
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        // The type test comes first because get_ref to a string throws on a json value of another
        // type.
        const auto value = item.is_string() ? codeValue(item.get_ref<const std::string&>()) : std::nullopt;
        if (!value) {
            r.fail(field + "[" + std::to_string(i) + "]", "must be a code such as \"P0133\" (P, C, B or U, then 0-3 and three hex digits)");
            return;
        }
        codes.push_back(*value);
    }
}

// An absent key keeps the caller's list, which is defaultVehiclePids() in a fresh ScenarioVehicle
// but empty in a fresh ScenarioEcu. A list that is given replaces those PIDs rather than adding to
// them.
void readPids(ScenarioReader& r, const Json& json, const std::string& path, std::vector<std::uint8_t>& pids) {
    const auto it = json.find("pids");
    if (it == json.end()) return;
    const std::string field = path + ".pids";
    if (!it->is_array()) {
        r.fail(field, "must be a list of two-digit hex PIDs such as \"0C\"");
        return;
    }
    pids.clear();
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        std::optional<int> pid;
        if (item.is_string() && item.get_ref<const std::string&>().size() == 2) {
            const std::string& text = item.get_ref<const std::string&>();
            const auto high = hexDigit(text[0]);
            const auto low = hexDigit(text[1]);
            // "0C" gives 0 * 16 + 12 = 12. A bad digit leaves pid empty, so text that is not hex
            // gets the same message as a PID out of range.
            if (high && low) pid = *high * 16 + *low;
        }
        if (!pid || *pid < 0x01 || *pid > 0x3F || *pid == 0x20) {
            r.fail(field + "[" + std::to_string(i) + "]", "must be a hex PID from \"01\" to \"3F\" other than \"20\"");
            return;
        }
        pids.push_back(static_cast<std::uint8_t>(*pid));
    }
}

// Reads into a local first, so a refused number does not reach out and the value there survives.
// Both bounds are themselves allowed. The message cuts bounds to whole numbers, so a bound with a
// fraction would be reported inexactly.
void readRange(ScenarioReader& r, const Json& json, const char* key, const std::string& path, double min, double max,
               double& out) {
    double value = 0.0;
    if (!r.number(json, key, path, value)) return;
    if (value < min || value > max) {
        r.fail(path + "." + key, "must be between " + std::to_string(static_cast<long long>(min)) + " and " +
                                     std::to_string(static_cast<long long>(max)));
        return;
    }
    out = value;
}

void readFormat(ScenarioReader& r, const Json& json, const std::string& path, ElmPowerUpFormat& f) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    r.onlyKeys(json, path, {"echo", "linefeeds", "headers", "spaces"});
    r.flag(json, "echo", path, f.echo);
    r.flag(json, "linefeeds", path, f.linefeeds);
    r.flag(json, "headers", path, f.headers);
    r.flag(json, "spaces", path, f.spaces);
}

void readQuirks(ScenarioReader& r, const Json& json, const std::string& path, InterpreterQuirks& q) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    r.onlyKeys(json, path,
               {"busInitError", "stopped", "doublePrompt", "echoOff", "lowerCaseHex", "strayByte", "answerDelay",
                "noAnswer"});
    r.flag(json, "busInitError", path, q.busInitError);
    r.flag(json, "stopped", path, q.stopped);
    r.flag(json, "doublePrompt", path, q.doublePrompt);
    r.flag(json, "echoOff", path, q.echoOff);
    r.flag(json, "lowerCaseHex", path, q.lowerCaseHex);
    r.flag(json, "noAnswer", path, q.noAnswer);
    // integer() fills a long long, while strayByte is an int whose -1 means no stray byte; going
    // through a local keeps that -1 unless a value was read.
    long long stray = 0;
    if (r.integer(json, "strayByte", path, 0, 255, stray)) q.strayByte = static_cast<int>(stray);
    readRange(r, json, "answerDelay", path, 0.0, 120.0, q.answerDelay);
}

// Printable ASCII only: what Mode 09 carries.
bool printable(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative, so below
    // 0x20, or above 0x7E. Empty text passes, so a caller that needs content must check the length
    // itself.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The vin and ecuName are checked after text() has stored them, so the checks here report a bad
// value but do not restore the old one. A bad calibrationIds list returns before ecuName is read.
void readIdentity(ScenarioReader& r, const Json& json, const std::string& path, ScenarioVehicle& v) {
    if (r.text(json, "vin", path, 17, v.vin) && (v.vin.size() != 17 || !printable(v.vin)))
        r.fail(path + ".vin", "must be 17 printable characters");
    const auto ids = json.find("calibrationIds");
    if (ids != json.end()) {
        const std::string field = path + ".calibrationIds";
        if (!ids->is_array() || ids->size() > 8) {
            r.fail(field, "must be a list of at most 8 texts");
            return;
        }
        v.calibrationIds.clear();
        for (std::size_t i = 0; i < ids->size(); ++i) {
            const Json& id = (*ids)[i];
            if (!id.is_string() || id.get_ref<const std::string&>().empty() || id.get_ref<const std::string&>().size() > 16 ||
                !printable(id.get_ref<const std::string&>())) {
                r.fail(field + "[" + std::to_string(i) + "]", "must be 1 to 16 printable characters");
                return;
            }
            v.calibrationIds.push_back(id.get<std::string>());
        }
    }
    if (r.text(json, "ecuName", path, 20, v.ecuName)) {
        const std::size_t dash = v.ecuName.find('-');
        // "ECM-EngineControl" has its dash at 3, which is also the length of the part before it,
        // and 17 - 3 - 1 = 13 characters after it, so it fits. Only the first dash divides the
        // name; later ones count towards the 15. Without a dash the whole name may take 20, the
        // same total as 4 + 1 + 15.
        const bool fits = dash == std::string::npos ? v.ecuName.size() <= 20 : dash <= 4 && v.ecuName.size() - dash - 1 <= 15;
        if (!fits || !printable(v.ecuName))
            r.fail(path + ".ecuName", "must be printable, such as \"ECM-EngineControl\" (up to 4 characters, \"-\", up to 15)");
    }
}

// Does no range check: "FF" gives 255, and the caller decides which PIDs it takes.
std::optional<std::uint8_t> pidOf(std::string_view text) {
    if (text.size() != 2) return std::nullopt;
    const auto high = hexDigit(text[0]);
    const auto low = hexDigit(text[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

// The code and the values are optional separately. A bad code returns before the values are
// touched; a bad value leaves the pairs read before it in the frame.
void readFreezeFrame(ScenarioReader& r, const Json& json, const std::string& path, ScenarioFreezeFrame& frame) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    r.onlyKeys(json, path, {"code", "values"});
    std::string code;
    if (r.text(json, "code", path, 5, code)) {
        const auto value = codeValue(code);
        // "P0000" parses to 0, which in the frame stands for no code, so it cannot be given as
        // one.
        if (!value || *value == 0) {
            r.fail(path + ".code", "must be a code such as \"P0133\"");
            return;
        }
        frame.code = *value;
    }
    const auto values = json.find("values");
    if (values == json.end()) return;
    if (!values->is_object()) {
        r.fail(path + ".values", "must be an object of PIDs and values, such as {\"0C\": 2150}");
        return;
    }
    frame.values.clear();
    // nlohmann::json keeps object keys sorted as text, so keys in one letter case arrive in
    // ascending PID order, "05" before "0C" before "11", however the scenario lists them. The
    // frame's PID order rests on this.
    for (auto it = values->begin(); it != values->end(); ++it) {
        const std::string field = path + ".values." + it.key();
        const auto pid = pidOf(it.key());
        if (!pid || !canEncodeMode01Value(*pid)) {
            r.fail(field, "must be a Mode 01 PID the stand-in encodes (03-11, 14-1C, 21-23)");
            return;
        }
        if (!it->is_number()) {
            r.fail(field, "must be a number");
            return;
        }
        frame.values.emplace_back(*pid, it->get<double>());
    }
}

// Only adds bits and never clears one, so the caller must start from a zero mask. The names are
// looked up for one engine kind, chosen by compression.
void readMonitorNames(ScenarioReader& r, const Json& json, const char* key, const std::string& path, bool compression,
                      std::uint16_t& bits) {
    const auto it = json.find(key);
    if (it == json.end()) return;
    const std::string field = path + "." + key;
    if (!it->is_array()) {
        r.fail(field, "must be a list of monitor names such as \"catalyst\"");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& name = (*it)[i];
        const auto bit = name.is_string() ? readinessBit(name.get_ref<const std::string&>(), compression) : std::nullopt;
        if (!bit) {
            r.fail(field + "[" + std::to_string(i) + "]",
                   compression ? "must be a monitor of a compression engine (see simulator/README.md)"
                               : "must be a monitor of a spark engine (see simulator/README.md)");
            return;
        }
        // The shift binds tighter than the or: bits 0x0001 with bit 3 gives 0x0001 | 0x0008 =
        // 0x0009. A name listed twice sets the same bit again and changes nothing.
        bits = static_cast<std::uint16_t>(bits | 1u << *bit);
    }
}

void readReadiness(ScenarioReader& r, const Json& json, const std::string& path, bool compression, ScenarioReadiness& out) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    r.onlyKeys(json, path, {"incomplete", "unsupported"});
    // Zeroes both masks and sets given even for an empty object, so merely writing "readiness" in
    // a scenario takes the decision away from the warm-up.
    out = ScenarioReadiness{.given = true};
    readMonitorNames(r, json, "incomplete", path, compression, out.incomplete);
    readMonitorNames(r, json, "unsupported", path, compression, out.unsupported);
    // Both masks use the same bit numbers, so a shared bit is the same monitor: 0x0009 and 0x0008
    // overlap in 0x0008.
    if ((out.incomplete & out.unsupported) != 0) r.fail(path, "lists a monitor as both incomplete and unsupported");
}

}  // namespace

// The further control units: at most seven, 7E9 to 7EF.
constexpr std::size_t kMaxFurtherUnits = 7;

// An entry's position in the array is its position in ecus. An entry that is not an object ends
// the loop, leaving it and those after it as default units.
void readEcus(ScenarioReader& r, const Json& json, const std::string& path, std::vector<ScenarioEcu>& ecus) {
    if (!json.is_array() || json.size() > kMaxFurtherUnits) {
        r.fail(path, "must be a list of at most 7 control units");
        return;
    }
    // Sized and reset before the loop, so ecus[i] exists for each entry and nothing of an earlier
    // list remains.
    ecus.assign(json.size(), ScenarioEcu{});
    for (std::size_t i = 0; i < json.size(); ++i) {
        const Json& unit = json[i];
        const std::string at = path + "[" + std::to_string(i) + "]";
        if (!unit.is_object()) {
            r.fail(at, "must be an object");
            return;
        }
        r.onlyKeys(unit, at, {"pids", "storedCodes", "pendingCodes", "permanentCodes", "mil"});
        ScenarioEcu& ecu = ecus[i];
        readPids(r, unit, at, ecu.pids);
        readCodes(r, unit, "storedCodes", at, ecu.storedCodes);
        readCodes(r, unit, "pendingCodes", at, ecu.pendingCodes);
        readCodes(r, unit, "permanentCodes", at, ecu.permanentCodes);
        // Needs storedCodes filled first: when flag() returns false, the lamp is on if this unit
        // has a stored code. Pending or permanent codes alone do not light it.
        if (!r.flag(unit, "mil", at, ecu.mil)) ecu.mil = !ecu.storedCodes.empty();
    }
}

void readVehicle(ScenarioReader& r, const Json& json, const std::string& path, ScenarioVehicle& v) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    // The keys read below are all named in this list, so a new field has to be added in both
    // places.
    r.onlyKeys(json, path,
               {"ignition", "protocol", "pids", "storedCodes", "pendingCodes", "mil", "idleRpm", "topSpeed",
                "cycleSeconds", "coolantStart", "coolantWarm", "warmUpSeconds", "batteryVolts", "quirks", "format",
                "ecus", "permanentCodes", "vin", "calibrationIds", "ecuName", "freezeFrame", "readiness",
                "compressionIgnition"});
    std::string ignition;
    // The comparison is exact, so "Off" is refused, and a refused state leaves v.ignition as it
    // was.
    if (r.text(json, "ignition", path, 16, ignition)) {
        if (ignition == "off")
            v.ignition = Ignition::Off;
        else if (ignition == "on")
            v.ignition = Ignition::On;
        else if (ignition == "running")
            v.ignition = Ignition::Running;
        else
            r.fail(path + ".ignition", "unknown state \"" + ignition + "\" (one of off, on, running)");
    }
    long long protocol = 0;
    if (r.integer(json, "protocol", path, 1, 9, protocol)) v.protocol = static_cast<int>(protocol);
    readPids(r, json, path, v.pids);
    readCodes(r, json, "storedCodes", path, v.storedCodes);
    readCodes(r, json, "pendingCodes", path, v.pendingCodes);
    readCodes(r, json, "permanentCodes", path, v.permanentCodes);
    // The same fallback as for the further units, which is why it comes after the code lists.
    if (!r.flag(json, "mil", path, v.mil)) v.mil = !v.storedCodes.empty();
    readIdentity(r, json, path, v);
    // Must come before readiness, whose monitor names depend on the engine kind stored here. The
    // order of the keys in the JSON does not matter.
    r.flag(json, "compressionIgnition", path, v.compressionIgnition);
    const auto frame = json.find("freezeFrame");
    if (frame != json.end()) readFreezeFrame(r, *frame, path + ".freezeFrame", v.freezeFrame);
    const auto readiness = json.find("readiness");
    if (readiness != json.end()) readReadiness(r, *readiness, path + ".readiness", v.compressionIgnition, v.readiness);
    readRange(r, json, "idleRpm", path, 0.0, 8000.0, v.idleRpm);
    readRange(r, json, "topSpeed", path, 0.0, 250.0, v.topSpeed);
    readRange(r, json, "cycleSeconds", path, 1.0, 3600.0, v.cycleSeconds);
    readRange(r, json, "coolantStart", path, -40.0, 215.0, v.coolantStart);
    readRange(r, json, "coolantWarm", path, -40.0, 215.0, v.coolantWarm);
    readRange(r, json, "warmUpSeconds", path, 0.0, 36000.0, v.warmUpSeconds);
    // The range starts at 0, so a scenario cannot ask for the negative "by the ignition" setting;
    // it gets that by leaving the key out.
    readRange(r, json, "batteryVolts", path, 0.0, 30.0, v.batteryVolts);
    const auto quirks = json.find("quirks");
    if (quirks != json.end()) readQuirks(r, *quirks, path + ".quirks", v.quirks);
    const auto format = json.find("format");
    if (format != json.end()) readFormat(r, *format, path + ".format", v.format);
    const auto ecus = json.find("ecus");
    if (ecus != json.end()) readEcus(r, *ecus, path + ".ecus", v.ecus);
}

}  // namespace kvx::sim
