/*
 * Builds a Scenario either from values in code, in benchCar() and sequence(), or from JSON text.
 * loadScenarioFile() reads a file and passes its text to parseScenario(), which checks the
 * top-level fields, sends each channel through readChannel() and its signal terms through
 * readTerm(), and leaves the car to readVehicle(). One ScenarioReader goes through these steps and
 * carries any failure, so the outcome is decided after the last field. A failed result has an
 * error text and may hold a partly filled scenario, so callers must look at ok first.
 */
#include "simulator/Scenario.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "simulator/ScenarioReader.h"
#include "simulator/VehicleScenarioReader.h"

namespace kvx::sim {

namespace {

using Json = nlohmann::json;
using Reader = ScenarioReader;

constexpr std::size_t kMaxScenarioBytes = 1 << 20;
constexpr int kMaxTeeth = 1000;
constexpr std::size_t kMaxTermsPerChannel = 16;

// Feeds the error texts of readTerm(). The list is written out by hand, so a new waveform must be
// added here too or the messages will not offer it.
std::string knownWaveforms() {
    std::string list;
    for (Waveform w : {Waveform::Dc, Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Sawtooth,
                       Waveform::Pulse, Waveform::Spike, Waveform::Teeth, Waveform::Noise, Waveform::Sequence}) {
        if (!list.empty()) list += ", ";
        list += waveformName(w);
    }
    return list;
}

void readTerm(Reader& r, const Json& json, const std::string& path, SignalTerm& term) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    r.onlyKeys(json, path, {"waveform", "amplitude", "offset", "frequency", "duty", "phase", "teeth", "missing"});
    // Without a known waveform the term is given up before its numbers are read, so the message is
    // about the shape and not about a later field.
    const auto shape = json.find("waveform");
    if (shape == json.end() || !shape->is_string()) {
        r.fail(path + ".waveform", "is missing (one of " + knownWaveforms() + ")");
        return;
    }
    const auto waveform = waveformFromName(shape->get_ref<const std::string&>());
    if (!waveform) {
        r.fail(path + ".waveform",
               "unknown waveform \"" + shape->get<std::string>() + "\" (one of " + knownWaveforms() + ")");
        return;
    }
    term.waveform = *waveform;
    r.number(json, "amplitude", path, term.amplitude);
    r.number(json, "offset", path, term.offset);
    if (r.number(json, "frequency", path, term.frequency) && term.frequency < 0.0)
        r.fail(path + ".frequency", "must not be negative");
    if (r.number(json, "duty", path, term.duty) && (term.duty < 0.0 || term.duty > 1.0))
        r.fail(path + ".duty", "must be between 0 and 1");
    r.number(json, "phase", path, term.phase);
    // One variable serves both keys, so each value is copied out before the next read; the limit
    // kMaxTeeth keeps the casts to int lossless.
    long long value = 0;
    if (r.integer(json, "teeth", path, 1, kMaxTeeth, value)) term.teeth = static_cast<int>(value);
    if (r.integer(json, "missing", path, 0, kMaxTeeth, value)) term.missing = static_cast<int>(value);
    // Compared only after both keys are read, since one may be given without the other. With 60
    // teeth, 59 missing pass and 60 fail, so at least one tooth is left.
    if (!r.failed() && term.missing >= term.teeth) r.fail(path + ".missing", "must be fewer than the teeth");
}

void readChannel(Reader& r, const Json& json, const std::string& path, ScenarioChannel& channel) {
    if (!json.is_object()) {
        r.fail(path, "must be an object");
        return;
    }
    r.onlyKeys(json, path, {"name", "voltsPerDivision", "signal"});
    r.text(json, "name", path, 64, channel.name);
    double vpd = 0.0;
    if (r.number(json, "voltsPerDivision", path, vpd)) {
        // The code is stored before it is checked, so a step that rangeCodeOf() does not know
        // leaves kNoRangeCode in the channel; the failure keeps such a scenario from being
        // accepted.
        channel.rangeCode = logger::rangeCodeOf(vpd);
        if (channel.rangeCode == logger::kNoRangeCode) r.fail(path + ".voltsPerDivision", "must be 0.2, 0.5, 2 or 5");
    }
    // The terms are replaced, not extended, and cleared even when no signal is given, so such a
    // channel ends up with an empty list.
    channel.terms.clear();
    const auto signal = json.find("signal");
    if (signal == json.end()) return;
    // A single object is short for a list of one. Its error path has no index:
    // channels[0].signal.duty, against channels[0].signal[1].duty in a list.
    if (signal->is_object()) {
        SignalTerm term;
        readTerm(r, *signal, path + ".signal", term);
        channel.terms.push_back(term);
    } else if (signal->is_array()) {
        if (signal->size() > kMaxTermsPerChannel)
            r.fail(path + ".signal", "has more than " + std::to_string(kMaxTermsPerChannel) + " terms");
        // Stops at the first failure, which also keeps a list that is too long from being read at
        // all.
        for (std::size_t i = 0; i < signal->size() && !r.failed(); ++i) {
            SignalTerm term;
            readTerm(r, (*signal)[i], path + ".signal[" + std::to_string(i) + "]", term);
            channel.terms.push_back(term);
        }
    } else {
        r.fail(path + ".signal", "must be an object or a list of objects");
    }
}

}  // namespace

// These values do not pass through readChannel() and readTerm(), so whoever changes them has to
// keep to the same limits by hand.
Scenario Scenario::benchCar() {
    // An idling four-cylinder engine at 850 rpm: 14.17 crank revolutions per
    // second, 28.3 sparks per second, each injector fires every 2 revolutions.
    constexpr double kRevsPerSecond = 850.0 / 60.0;
    constexpr double kSparksPerSecond = 2.0 * kRevsPerSecond;
    constexpr double kInjectionsPerSecond = kRevsPerSecond / 2.0;
    constexpr double kBattery = 13.8;
    Scenario s;
    s.name = "bench car";
    // The channels are ordered so that each signal fits around its channel's
    // default zero line: signals that swing below 0 V on the upper channels,
    // those that sit at battery voltage on the lower ones.
    SignalTerm crank = signalTerm(Waveform::Teeth, 2.4, 0.0, kRevsPerSecond);
    crank.teeth = 60;
    crank.missing = 2;
    s.channels[0] = {"crank sensor", logger::kRangeCode5V, {crank, signalTerm(Waveform::Noise, 0.05, 0.0)}};
    s.channels[1] = {"lambda",
                     logger::kRangeCode05V,
                     {signalTerm(Waveform::Sine, 0.30, 0.42, 1.2), signalTerm(Waveform::Noise, 0.02, 0.0)}};
    s.channels[2] = {"test square", logger::kRangeCode2V, {signalTerm(Waveform::Square, 2.4, 2.4, 100.0)}};
    s.channels[3] = {"throttle", logger::kRangeCode2V, {signalTerm(Waveform::Triangle, 2.0, 2.5, 0.2)}};
    s.channels[4] = {"slow ramp", logger::kRangeCode2V, {signalTerm(Waveform::Sawtooth, 4.0, 4.0, 0.1)}};
    // Coil primary: battery voltage, pulled low for a 3 ms dwell, then the
    // inductive kick at the end of the dwell (clipped by the input range).
    const double dwell = 0.003 * kSparksPerSecond;
    // The pulse of -13.3 V against the battery's 13.8 V leaves about 0.5 V during the dwell.
    s.channels[5] = {"ignition coil",
                     logger::kRangeCode5V,
                     {signalTerm(Waveform::Dc, 0.0, kBattery), signalTerm(Waveform::Pulse, -13.3, 0.0, kSparksPerSecond, dwell),
                      signalTerm(Waveform::Spike, 300.0, 0.0, kSparksPerSecond, 0.004, dwell * 360.0)}};
    // Injector: low side switched for 2.8 ms, 60 V flyback when it opens.
    const double pulse = 0.0028 * kInjectionsPerSecond;
    s.channels[6] = {
        "injector",
        logger::kRangeCode5V,
        {signalTerm(Waveform::Dc, 0.0, kBattery), signalTerm(Waveform::Pulse, -13.5, 0.0, kInjectionsPerSecond, pulse),
         signalTerm(Waveform::Spike, 46.0, 0.0, kInjectionsPerSecond, 0.002, pulse * 360.0)}};
    s.channels[7] = {"battery",
                     logger::kRangeCode2V,
                     {signalTerm(Waveform::Dc, 0.0, kBattery), signalTerm(Waveform::Sine, 0.25, 0.0, 1200.0),
                      signalTerm(Waveform::Noise, 0.03, 0.0)}};
    // The car behind the interpreter: the same engine, warm, standing, with
    // one stored (and permanent) and one pending code and the MIL on; the
    // freeze frame of the stored code from a drive, the catalyst and
    // evaporative system monitors not yet complete since the last clear.
    s.vehicle.idleRpm = 850.0;
    s.vehicle.coolantStart = 60.0;
    // The hex digits are those of the code, so 0x0133 is P0133. It also stands in permanentCodes
    // and heads the freeze frame; change all three together.
    s.vehicle.storedCodes = {0x0133};
    s.vehicle.pendingCodes = {0x0171};
    s.vehicle.permanentCodes = {0x0133};
    s.vehicle.mil = true;
    s.vehicle.vin = "WKX4100BNC1234567";
    s.vehicle.calibrationIds = {"KVXSIM-ECM-0133"};
    s.vehicle.ecuName = "ECM-EngineControl";
    // Each pair is a Mode 01 PID and a value in its physical unit, not raw bytes: 2150 for 0x0C is
    // an engine speed, which encodeMode01Value() turns into 8600, or 21 98.
    s.vehicle.freezeFrame = {0x0133, {{0x04, 35.3}, {0x05, 88.0}, {0x0C, 2150.0}, {0x0D, 62.0}, {0x11, 18.0}}};
    // The bit numbers are those of the spark ignition table behind readinessBit(). Bits 0, 1, 2,
    // 13 and 14 are in neither mask, so those monitors are supported and complete.
    s.vehicle.readiness = {.given = true,
                           .incomplete = 1u << 8 | 1u << 10,                           // catalyst, evaporative system
                           .unsupported = 1u << 9 | 1u << 11 | 1u << 12 | 1u << 15};  // heated catalyst, secondary air, A/C, EGR
    return s;
}

Scenario Scenario::sequence() {
    Scenario s;
    s.name = "sequence";
    // Names count from 1 and the index from 0, so channels[0] is "sequence 1".
    for (std::size_t i = 0; i < s.channels.size(); ++i)
        s.channels[i] = {"sequence " + std::to_string(i + 1), logger::kRangeCode5V, {signalTerm(Waveform::Sequence, 0, 0)}};
    return s;
}

ScenarioParse parseScenario(std::string_view text) {
    ScenarioParse result;
    // Tested before parsing, so an oversized text costs no parse; exactly 1048576 bytes still
    // pass.
    if (text.size() > kMaxScenarioBytes) {
        result.error = "the scenario is larger than 1 MB";
        return result;
    }
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // The library's text reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
        std::string what = e.what();
        if (const auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        result.error = "not valid JSON: " + what;
        return result;
    }
    Reader r;
    Scenario& s = result.scenario;
    if (!json.is_object()) {
        result.error = "the scenario must be a JSON object";
        return result;
    }
    // The keys looked up below are all listed here; a new one has to be added in both places.
    r.onlyKeys(json, "", {"name", "serialNumber", "firmwareVersion", "channelCount", "fifoPackets", "speedFactor", "channels",
                         "vehicle"});
    r.text(json, "name", "", 200, s.name);
    r.text(json, "serialNumber", "", logger::kSerialNumberTextLength, s.serialNumber);
    long long value = 0;
    if (r.integer(json, "firmwareVersion", "", 0, 0xFFFF, value)) s.firmwareVersion = static_cast<std::uint16_t>(value);
    if (r.integer(json, "channelCount", "", 1, logger::kMaxChannels, value)) {
        // The range from 1 to the maximum still lets a count such as 3 through, so the permitted
        // counts need this second test.
        if (logger::isValidChannelCount(static_cast<int>(value)))
            s.channelCount = static_cast<int>(value);
        else
            r.fail(".channelCount", "must be 1, 2, 4 or 8");
    }
    if (r.integer(json, "fifoPackets", "", 1, 16384, value)) s.fifoPackets = static_cast<std::size_t>(value);
    if (double speed = 0; r.number(json, "speedFactor", "", speed)) {
        if (speed > 0 && speed <= 1000)
            s.speedFactor = speed;
        else
            r.fail(".speedFactor", "must be more than 0 and at most 1000");
    }
    const auto channels = json.find("channels");
    if (channels != json.end()) {
        if (!channels->is_array()) {
            r.fail("channels", "must be a list");
        } else if (channels->size() > logger::kMaxChannels) {
            r.fail("channels", "has more than 8 entries");
        } else {
            // The size test above keeps the index within kMaxChannels. Channels past the end of
            // the list keep their defaults, and the list is not compared with channelCount, so
            // four entries with a channelCount of 2 are accepted.
            for (std::size_t i = 0; i < channels->size() && !r.failed(); ++i)
                readChannel(r, (*channels)[i], "channels[" + std::to_string(i) + "]", s.channels[i]);
        }
    }
    const auto vehicle = json.find("vehicle");
    if (vehicle != json.end()) readVehicle(r, *vehicle, "vehicle", s.vehicle);
    if (r.failed()) {
        result.error = r.error();
        // Paths of top-level fields start with a dot from the helpers above.
        if (!result.error.empty() && result.error.front() == '.') result.error.erase(0, 1);
        return result;
    }
    // Nothing before this point sets ok, so each early return above reports a failure.
    result.ok = true;
    return result;
}

ScenarioParse loadScenarioFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ScenarioParse result;
        result.error = "cannot open the scenario file \"" + path + "\"";
        return result;
    }
    std::string text;
    char buffer[4096];
    // A short last block makes read() fail although it delivered bytes, hence the test of
    // gcount(). A file of 5000 bytes gives 4096, then 904 with a failed read, then 0, which ends
    // the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        // The text passes the limit by at most one buffer; parseScenario() then rejects it and
        // words the error.
        if (text.size() > kMaxScenarioBytes) break;
    }
    // Reaching the end of the file sets eofbit and failbit but not badbit, so this singles out a
    // real read error.
    if (file.bad()) {
        ScenarioParse result;
        result.error = "cannot read the scenario file \"" + path + "\"";
        return result;
    }
    ScenarioParse result = parseScenario(text);
    // The open and read errors above already name the file; errors from parseScenario() do not, so
    // the path is put in front here.
    if (!result.ok) result.error = path + ": " + result.error;
    return result;
}

}  // namespace kvx::sim
