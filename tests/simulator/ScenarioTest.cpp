/*
 * Runs JSON texts and files through parseScenario and loadScenarioFile and checks the resulting
 * Scenario, or the error text when the input is refused. A ScenarioParse carries ok, error and
 * scenario together, so the tests assert ok on their main input and print the error before they
 * look at the values. Two tests carry on into SimulatedLogger, handing it the parsed scenario both
 * through the constructor and through setScenario. The last one ties the example file on disk to
 * the scenarios built in C++, so a change to one has to be made in the other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "simulator/Scenario.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {
namespace {

// Covers both ways to write a signal: channel 0 gives a list of terms, channel 1 a single object.
// The second channel also leaves out its name, which the parser accepts.
TEST(Scenario, ParsesAFullFile) {
    const ScenarioParse p = parseScenario(R"({
        "name": "two signals",
        "serialNumber": "KVX-TEST-7",
        "firmwareVersion": 774,
        "channelCount": 2,
        "channels": [
            {"name": "battery", "voltsPerDivision": 2,
             "signal": [{"waveform": "dc", "offset": 13.8},
                        {"waveform": "sine", "amplitude": 0.2, "frequency": 1200, "phase": 45}]},
            {"voltsPerDivision": 0.5, "signal": {"waveform": "teeth", "amplitude": 3, "frequency": 14,
                                                  "teeth": 36, "missing": 1}}
        ]})");
    // ASSERT rather than EXPECT: after a refused parse the scenario's values mean nothing, and the
    // lines below would only add noise to the one error that matters.
    ASSERT_TRUE(p.ok) << p.error;
    const Scenario& s = p.scenario;
    EXPECT_EQ(s.name, "two signals");
    EXPECT_EQ(s.serialNumber, "KVX-TEST-7");
    // Plain JSON has no hex numbers, so a file gives the version in decimal: 774 is 0x0306.
    EXPECT_EQ(s.firmwareVersion, 774);
    EXPECT_EQ(s.channelCount, 2);
    EXPECT_EQ(s.channels[0].name, "battery");
    // The parser stores a range code in place of the volts: 0.2, 0.5, 2 and 5 V/div become 1, 2, 3
    // and 4. Channel 0 asks for 2 V/div and gets 3, channel 1 asks for 0.5 and gets 2.
    EXPECT_EQ(s.channels[0].rangeCode, 3);
    // The size has to be asserted before terms[1] is read, since indexing past the end of a vector
    // is undefined behaviour. The terms keep the order of the file, so the sine comes second,
    // after the 13.8 V offset.
    ASSERT_EQ(s.channels[0].terms.size(), 2u);
    EXPECT_EQ(s.channels[0].terms[1].waveform, Waveform::Sine);
    EXPECT_EQ(s.channels[0].terms[1].frequency, 1200.0);
    EXPECT_EQ(s.channels[0].terms[1].phase, 45.0);
    EXPECT_EQ(s.channels[1].rangeCode, 2);
    // A lone signal object ends up as a list of one term, so code that reads terms needs no second
    // case for it.
    ASSERT_EQ(s.channels[1].terms.size(), 1u);
    EXPECT_EQ(s.channels[1].terms[0].teeth, 36);
    EXPECT_EQ(s.channels[1].terms[0].missing, 1);
    // Channels the file leaves out are 0 V at 5 V/div.
    EXPECT_TRUE(s.channels[5].terms.empty());
    EXPECT_EQ(s.channels[5].rangeCode, 4);
}

// No field is required: an empty object parses and each value checked here comes from the
// defaults. The command pipe tests expect the same serial number and version from a logger built
// without a scenario.
TEST(Scenario, EmptyObjectIsTheDefaultLogger) {
    const ScenarioParse p = parseScenario("{}");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.scenario.serialNumber, "KVX-SIM-0001");
    EXPECT_EQ(p.scenario.firmwareVersion, 0x0205);
    EXPECT_EQ(p.scenario.channelCount, 8);
    EXPECT_EQ(p.scenario.fifoPackets, SimulatedLogger::kFifoPackets);
}

// A scenario's FIFO depth reaches the logger, at construction and on a change.
TEST(Scenario, FifoDepthReachesTheLogger) {
    // 4096 lies inside the accepted range and is meant to differ from the default depth; with an
    // equal value the check after setScenario would pass even if the depth were never handed over.
    const ScenarioParse p = parseScenario(R"({"fifoPackets": 4096})");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(SimulatedLogger(p.scenario).fifoPackets(), 4096u);
    SimulatedLogger logger;
    EXPECT_EQ(logger.fifoPackets(), SimulatedLogger::kFifoPackets);
    logger.setScenario(p.scenario);
    EXPECT_EQ(logger.fifoPackets(), 4096u);
}

// So does its speed factor: the packets of 10 come ten times as fast.
TEST(Scenario, SpeedFactorReachesTheLogger) {
    const ScenarioParse p = parseScenario(R"({"speedFactor": 10})");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.scenario.speedFactor, 10.0);
    // A file without the field must give 1.0, the same speed a logger has when built without a
    // scenario, so leaving the field out and passing no scenario at all agree.
    EXPECT_EQ(parseScenario("{}").scenario.speedFactor, 1.0);
    EXPECT_EQ(SimulatedLogger(p.scenario).speedFactor(), 10.0);
    SimulatedLogger logger;
    EXPECT_EQ(logger.speedFactor(), 1.0);
    logger.setScenario(p.scenario);
    EXPECT_EQ(logger.speedFactor(), 10.0);
}

// Each case holds one mistake, so the reason can name one field. Paths in the errors count from 0
// and follow the shape of the input: a signal written as an object gives
// "channels[1].signal.waveform", one written as a list gives "channels[0].signal[0].waveform".
// Misspelt names such as "chanels" must be refused, because ignoring them would silently leave the
// default in place.
TEST(Scenario, BadFilesGiveAReasonNamingTheField) {
    struct Case {
        const char* json;
        const char* reason;  // must appear in the error text
    };
    // Many cases sit just outside a limit: nine channels where eight fit, 16385 FIFO packets, a
    // serial number of 41 characters, 256 for a byte, and as many missing teeth as teeth. Others
    // have the right value in the wrong JSON type, such as "2" for a number, 1 for a flag or 12
    // for a PID, which must be a hex text. The channelCount of twenty nines does not fit in 64
    // bits, so it also checks that a huge number is refused instead of wrapping round.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"channels\": [", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"chanels": []})", "unknown field \"chanels\""},
        {R"({"speedFactor": 0})", "speedFactor: must be more than 0 and at most 1000"},
        {R"({"speedFactor": "fast"})", "speedFactor: must be a number"},
        {R"({"channels": {}})", "channels: must be a list"},
        {R"({"channels": [{}, {}, {}, {}, {}, {}, {}, {}, {}]})", "more than 8"},
        {R"({"channels": [5]})", "channels[0]: must be an object"},
        {R"({"channels": [{"voltsPerDivision": 1}]})", "channels[0].voltsPerDivision: must be 0.2, 0.5, 2 or 5"},
        {R"({"channels": [{"voltsPerDivision": "2"}]})", "channels[0].voltsPerDivision: must be a number"},
        {R"({"channels": [{}, {"signal": {"waveform": "sinus"}}]})", "channels[1].signal.waveform: unknown waveform \"sinus\""},
        {R"({"channels": [{"signal": [{"amplitude": 1}]}]})", "channels[0].signal[0].waveform: is missing"},
        {R"({"channels": [{"signal": [{"waveform": "sine", "frequncy": 5}]}]})", "channels[0].signal[0]: unknown field \"frequncy\""},
        {R"({"channels": [{"signal": [{"waveform": "pulse", "duty": 1.5}]}]})", "signal[0].duty: must be between 0 and 1"},
        {R"({"channels": [{"signal": [{"waveform": "sine", "frequency": -1}]}]})", "frequency: must not be negative"},
        {R"({"channels": [{"signal": [{"waveform": "teeth", "teeth": 10, "missing": 10}]}]})", "missing: must be fewer than the teeth"},
        {R"({"channels": [{"signal": [{"waveform": "teeth", "teeth": 2.5}]}]})", "teeth: must be a whole number"},
        {R"({"channels": [{"signal": 3}]})", "signal: must be an object or a list"},
        {R"({"channelCount": 3})", "channelCount: must be 1, 2, 4 or 8"},
        {R"({"fifoPackets": 0})", "fifoPackets"},
        {R"({"fifoPackets": 16385})", "fifoPackets"},
        {R"({"channelCount": 99999999999999999999})", "channelCount"},
        {R"({"firmwareVersion": 70000})", "firmwareVersion: must be between 0 and 65535"},
        {R"({"firmwareVersion": -1})", "firmwareVersion: must be between 0 and 65535"},
        {R"({"serialNumber": "12345678901234567890123456789012345678901"})", "serialNumber: is longer than 40"},
        {R"({"serialNumber": 5})", "serialNumber: must be a text"},
        {R"({"name": null})", "name: must be a text"},
        {R"({"vehicle": 1})", "vehicle: must be an object"},
        {R"({"vehicle": {"ignitoin": "off"}})", "vehicle: unknown field \"ignitoin\""},
        {R"({"vehicle": {"ignition": "started"}})", "vehicle.ignition: unknown state \"started\""},
        {R"({"vehicle": {"protocol": 0}})", "vehicle.protocol: must be between 1 and 9"},
        {R"({"vehicle": {"pids": ["0C", "20"]}})", "vehicle.pids[1]: must be a hex PID"},
        {R"({"vehicle": {"pids": [12]}})", "vehicle.pids[0]: must be a hex PID"},
        {R"({"vehicle": {"pids": "0C"}})", "vehicle.pids: must be a list"},
        {R"({"vehicle": {"storedCodes": ["P0133", "P4133"]}})", "vehicle.storedCodes[1]: must be a code"},
        {R"({"vehicle": {"pendingCodes": ["X0133"]}})", "vehicle.pendingCodes[0]: must be a code"},
        {R"({"vehicle": {"mil": "yes"}})", "vehicle.mil: must be true or false"},
        {R"({"vehicle": {"idleRpm": 9000}})", "vehicle.idleRpm: must be between 0 and 8000"},
        {R"({"vehicle": {"cycleSeconds": 0}})", "vehicle.cycleSeconds: must be between 1 and 3600"},
        {R"({"vehicle": {"quirks": {"echoOf": true}}})", "vehicle.quirks: unknown field \"echoOf\""},
        {R"({"vehicle": {"quirks": {"strayByte": 256}}})", "vehicle.quirks.strayByte: must be between 0 and 255"},
        {R"({"vehicle": {"quirks": {"answerDelay": -1}}})", "vehicle.quirks.answerDelay: must be between 0 and 120"},
        {R"({"vehicle": {"quirks": {"noAnswer": 1}}})", "vehicle.quirks.noAnswer: must be true or false"},
        {R"({"vehicle": {"format": {"header": true}}})", "vehicle.format: unknown field \"header\""},
        {R"({"vehicle": {"format": {"echo": 0}}})", "vehicle.format.echo: must be true or false"},
        {R"({"vehicle": {"ecus": {}}})", "vehicle.ecus: must be a list of at most 7"},
        {R"({"vehicle": {"ecus": [{}, {}, {}, {}, {}, {}, {}, {}]}})", "vehicle.ecus: must be a list of at most 7"},
        {R"({"vehicle": {"ecus": [{"pids": ["20"]}]}})", "vehicle.ecus[0].pids[0]: must be a hex PID"},
        {R"({"vehicle": {"ecus": [{}, {"id": "7E9"}]}})", "vehicle.ecus[1]: unknown field \"id\""},
        {R"({"vehicle": {"batteryVolts": 31}})", "vehicle.batteryVolts: must be between 0 and 30"},
    };
    // The reason is searched for as a part of the error, so wording around it may change freely.
    // Both checks are EXPECT, so one failing case does not hide the rest, and each prints its JSON
    // to tell the cases apart.
    for (const Case& c : cases) {
        const ScenarioParse p = parseScenario(c.json);
        EXPECT_FALSE(p.ok) << c.json;
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.json << " -> " << p.error;
    }
}

// The units under "ecus" stand beside the vehicle's own unit and are read with the same kinds of
// fields: PIDs, codes and the MIL flag.
TEST(Scenario, FormatUnitsAndBatteryAreRead) {
    const ScenarioParse p = parseScenario(R"({"vehicle": {"batteryVolts": 11.9,
        "format": {"echo": false, "linefeeds": false, "headers": true, "spaces": false},
        "ecus": [{"pids": ["01", "0A"], "storedCodes": ["P0700"]}, {"pendingCodes": ["U0100"], "mil": true}]}})");
    ASSERT_TRUE(p.ok) << p.error;
    const ScenarioVehicle& v = p.scenario.vehicle;
    EXPECT_EQ(v.batteryVolts, 11.9);
    // Each of the four flags is given in the file and only headers is true, so a flag stored in
    // the wrong member shows up if it changes places with headers.
    EXPECT_EQ(v.format, (ElmPowerUpFormat{.echo = false, .linefeeds = false, .headers = true, .spaces = false}));
    ASSERT_EQ(v.ecus.size(), 2u);
    EXPECT_EQ(v.ecus[0].pids, (std::vector<std::uint8_t>{0x01, 0x0A}));
    EXPECT_EQ(v.ecus[0].storedCodes, std::vector<std::uint16_t>{0x0700});
    EXPECT_TRUE(v.ecus[0].mil);  // from its stored code
    // A further unit without "pids" gets an empty list. The vehicle itself behaves differently:
    // without the field it takes defaultVehiclePids().
    EXPECT_TRUE(v.ecus[1].pids.empty());
    // A pending code does not count as a stored one, so this unit's MIL has to be switched on by
    // the file's own "mil".
    EXPECT_EQ(v.ecus[1].pendingCodes, std::vector<std::uint16_t>{0xC100});
    EXPECT_TRUE(v.ecus[1].mil);
    // Without the fields: the stand-in's own format, one unit, the voltage by the ignition.
    const ScenarioParse plain = parseScenario("{}");
    EXPECT_EQ(plain.scenario.vehicle.format, ElmPowerUpFormat{});
    EXPECT_TRUE(plain.scenario.vehicle.ecus.empty());
    // A negative voltage marks the field as not given. It cannot be mistaken for a value from a
    // file, because the parser accepts 0 to 30 only.
    EXPECT_LT(plain.scenario.vehicle.batteryVolts, 0.0);
}

// Sets the vehicle fields to values that mostly differ from one another, so that two mixed-up
// members would be noticed. Negative temperatures are allowed, as the coolant start of -5 shows.
TEST(Scenario, VehicleSectionIsRead) {
    const ScenarioParse p = parseScenario(R"({"vehicle": {
        "ignition": "on", "protocol": 3, "pids": ["01", "0c", "2F"],
        "storedCodes": ["P0133", "u0100", "B1a2F"], "pendingCodes": ["C0300"],
        "idleRpm": 720, "topSpeed": 80, "cycleSeconds": 120, "coolantStart": -5, "coolantWarm": 95,
        "warmUpSeconds": 300,
        "quirks": {"busInitError": true, "stopped": true, "doublePrompt": true, "echoOff": true,
                   "lowerCaseHex": true, "strayByte": 255, "answerDelay": 16, "noAnswer": true}}})");
    ASSERT_TRUE(p.ok) << p.error;
    const ScenarioVehicle& v = p.scenario.vehicle;
    EXPECT_EQ(v.ignition, Ignition::On);
    EXPECT_EQ(v.protocol, 3);
    // Hex digits may be in either case: "0c" is read as 0x0C.
    EXPECT_EQ(v.pids, (std::vector<std::uint8_t>{0x01, 0x0C, 0x2F}));
    // A code packs into 16 bits: the letter takes the top two (P 0, C 1, B 2, U 3), the first
    // digit the next two, and the last three hex digits the lower twelve. For "B1a2F" that is
    // binary 10 and 01, so 9, followed by A2F: 0x9A2F. "u0100" gives binary 11 and 00, so 0xC100.
    // With two bits for the first digit it can reach 3 at most, which is why "P4133" is refused.
    EXPECT_EQ(v.storedCodes, (std::vector<std::uint16_t>{0x0133, 0xC100, 0x9A2F}));
    EXPECT_EQ(v.pendingCodes, (std::vector<std::uint16_t>{0x4300}));
    EXPECT_TRUE(v.mil);  // stored codes light it unless the file says otherwise
    EXPECT_EQ(v.idleRpm, 720.0);
    EXPECT_EQ(v.topSpeed, 80.0);
    EXPECT_EQ(v.cycleSeconds, 120.0);
    EXPECT_EQ(v.coolantStart, -5.0);
    EXPECT_EQ(v.coolantWarm, 95.0);
    EXPECT_EQ(v.warmUpSeconds, 300.0);
    const InterpreterQuirks& q = v.quirks;
    EXPECT_TRUE(q.busInitError && q.stopped && q.doublePrompt && q.echoOff && q.lowerCaseHex && q.noAnswer);
    EXPECT_EQ(q.strayByte, 255);
    EXPECT_EQ(q.answerDelay, 16.0);

    // An explicit false must win over the stored code, so the parser has to tell a missing "mil"
    // from one that is false.
    const ScenarioParse quiet = parseScenario(R"({"vehicle": {"storedCodes": ["P0133"], "mil": false}})");
    ASSERT_TRUE(quiet.ok) << quiet.error;
    EXPECT_FALSE(quiet.scenario.vehicle.mil);
    const ScenarioParse plain = parseScenario("{}");
    EXPECT_EQ(plain.scenario.vehicle.ignition, Ignition::Running);
    EXPECT_EQ(plain.scenario.vehicle.pids, defaultVehiclePids());
    EXPECT_TRUE(plain.scenario.vehicle.storedCodes.empty());
    EXPECT_FALSE(plain.scenario.vehicle.quirks.echoOff);
    // -1 stands for no stray byte. It has to lie outside 0 to 255, since each value in that range,
    // 0 included, is a byte a file may ask for.
    EXPECT_EQ(plain.scenario.vehicle.quirks.strayByte, -1);
}

// One path goes through three states: a valid file, a file with a wrong field, and no file. The
// order matters, as each step changes what the one before it left on disk.
TEST(Scenario, FilesAreReadAndTheirErrorsNameThePath) {
    const std::string path = ::testing::TempDir() + "/kvx_scenario_test.json";
    {
        // The inner block closes the stream, which flushes the text to disk before
        // loadScenarioFile opens the same path.
        std::ofstream f(path);
        f << R"({"name": "from a file", "channels": [{"signal": {"waveform": "sequence"}}]})";
    }
    ScenarioParse p = loadScenarioFile(path);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.scenario.name, "from a file");
    {
        // Opening an ofstream this way truncates the file, so nothing of the longer first text
        // remains behind the new one.
        std::ofstream f(path);
        f << "{\"name\": 1}";
    }
    p = loadScenarioFile(path);
    EXPECT_FALSE(p.ok);
    // rfind with start position 0 can match at the very beginning only, so this checks that the
    // error starts with the path and not merely that it contains it.
    EXPECT_EQ(p.error.rfind(path, 0), 0u) << p.error;
    std::remove(path.c_str());
    p = loadScenarioFile(path);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find("cannot open"), std::string::npos);
}

// Compares the shipped file with Scenario::benchCar() field by field. A field that is added to the
// scenario is not covered until it gets its own line here.
TEST(Scenario, ShippedExampleAndBuiltInScenariosAreValid) {
    const ScenarioParse p = loadScenarioFile(KVX_SOURCE_DIR "/simulator/scenarios/bench-car.json");
    ASSERT_TRUE(p.ok) << p.error;
    const Scenario builtIn = Scenario::benchCar();
    // For signals only the range and the number of terms are compared; a changed amplitude or
    // frequency in the file would pass.
    for (std::size_t i = 0; i < builtIn.channels.size(); ++i) {
        EXPECT_EQ(p.scenario.channels[i].rangeCode, builtIn.channels[i].rangeCode) << i;
        EXPECT_EQ(p.scenario.channels[i].terms.size(), builtIn.channels[i].terms.size()) << i;
    }
    const ScenarioVehicle& file = p.scenario.vehicle;
    const ScenarioVehicle& car = builtIn.vehicle;
    EXPECT_EQ(file.ignition, car.ignition);
    EXPECT_EQ(file.protocol, car.protocol);
    EXPECT_EQ(file.pids, car.pids);
    EXPECT_EQ(file.storedCodes, car.storedCodes);
    EXPECT_EQ(file.pendingCodes, car.pendingCodes);
    EXPECT_EQ(file.mil, car.mil);
    EXPECT_EQ(file.idleRpm, car.idleRpm);
    EXPECT_EQ(file.coolantStart, car.coolantStart);
    EXPECT_EQ(file.permanentCodes, car.permanentCodes);
    EXPECT_EQ(file.vin, car.vin);
    EXPECT_EQ(file.calibrationIds, car.calibrationIds);
    EXPECT_EQ(file.ecuName, car.ecuName);
    EXPECT_EQ(file.freezeFrame.code, car.freezeFrame.code);
    EXPECT_EQ(file.freezeFrame.values, car.freezeFrame.values);
    EXPECT_EQ(file.readiness.given, car.readiness.given);
    EXPECT_EQ(file.readiness.incomplete, car.readiness.incomplete);
    EXPECT_EQ(file.readiness.unsupported, car.readiness.unsupported);
    EXPECT_EQ(file.compressionIgnition, car.compressionIgnition);
    // The engine behind the interpreter turns as fast as the crank signal says.
    EXPECT_NEAR(builtIn.channels[0].terms[0].frequency * 60.0, car.idleRpm, 0.01);
    // A result of 0.0 is treated as an unknown range code, so each channel of both built-in
    // scenarios must carry a code that the logger contract can turn into volts.
    for (const Scenario& s : {Scenario::benchCar(), Scenario::sequence()})
        for (const ScenarioChannel& c : s.channels) EXPECT_NE(logger::voltsPerDivOfRangeCode(c.rangeCode), 0.0);
}

}  // namespace
}  // namespace kvx::sim
