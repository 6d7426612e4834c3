// The real link thread over the ELM327 stand-in started in other makers'
// settings: whatever the echo, line ends, headers and spaces, on every bus and
// with two control units, the connect sequence and the code reads give the
// same result as in the stand-in's own format — codes of all three kinds, the
// VIN (multi-frame on CAN, numbered lines elsewhere), calibration IDs, CVN,
// ECU name, readiness and the freeze frame; with headers on, each code also
// names the unit that reported it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ObdLinkRig.h"
#include "dtc/EcuText.h"
#include "dtc/TroubleCodeList.h"
#include "obd/ObdCatalogue.h"
#include "obd/ReadinessMonitor.h"
#include "obd/VehicleDiagnosis.h"
#include "simulator/Scenario.h"

namespace kvx::test {
namespace {

struct Cell {
    sim::ElmPowerUpFormat format;
    int protocol;
};

// What the program read: connection, bus, MIL, enabled items, code lists.
struct Reading {
    bool connected = false;
    ObdBus bus = ObdBus::Unknown;
    bool mil = false;
    std::string status;
    std::vector<bool> enabled;
    std::vector<std::string> stored;
    std::vector<std::string> pending;
    std::vector<std::string> permanent;
    // The unit of each stored code as the list shows it: only headers tell it.
    std::vector<std::string> storedUnits;
    // The diagnosis: identity, readiness ("monitor status/this cycle"), freeze frame ("PID=value").
    std::string vin;
    std::vector<std::string> calibrationIds;
    std::vector<std::uint32_t> cvns;
    std::string ecuName;
    std::vector<std::string> readiness;
    std::string frameCode;
    std::vector<std::string> frameValues;
    bool operator==(const Reading&) const = default;
};

// A differing cell told field by field (the bytes of the object would show its padding too).
template <class T>
void printList(const char* name, const std::vector<T>& list, std::ostream* os) {
    *os << "\n  " << name << ":";
    for (const T& item : list) *os << " [" << item << "]";
}
void PrintTo(const Reading& r, std::ostream* os) {
    *os << "connected " << r.connected << " bus " << static_cast<int>(r.bus) << " mil " << r.mil << " status \""
        << r.status << "\"";
    *os << "\n  enabled: ";
    for (const bool on : r.enabled) *os << (on ? '1' : '0');
    printList("stored", r.stored, os);
    printList("pending", r.pending, os);
    printList("permanent", r.permanent, os);
    printList("storedUnits", r.storedUnits, os);
    *os << "\n  vin \"" << r.vin << "\" ecu \"" << r.ecuName << "\" frame code \"" << r.frameCode << "\"";
    printList("calibrationIds", r.calibrationIds, os);
    printList("cvns", r.cvns, os);
    printList("readiness", r.readiness, os);
    printList("frameValues", r.frameValues, os);
}

void takeDiagnosis(const VehicleDiagnosis& d, Reading& r) {
    r.vin = d.vin.view();
    for (const auto& id : d.calibrationIds) r.calibrationIds.emplace_back(id.view());
    for (const std::uint32_t cvn : d.cvns) r.cvns.push_back(cvn);
    r.ecuName = d.ecuName.view();
    for (const ReadinessRow& row : d.readiness)
        r.readiness.push_back(std::string(readiness::monitorId(row.monitor)) + " " +
                              std::string(readiness::statusId(row.status)) + "/" +
                              (row.thisCycle ? std::string(readiness::statusId(*row.thisCycle)) : "-"));
    if (d.freezeFrame.code) r.frameCode = d.freezeFrame.code->view();
    for (const FreezeFrameValue& v : d.freezeFrame.values)
        r.frameValues.push_back(std::to_string(v.pid) + "." + std::to_string(v.valueIndex) + "=" + std::to_string(v.value));
}

// The units of the stored codes with headers on: three of the engine's, two of the transmission's.
std::vector<std::string> unitsWithHeaders(int protocol) {
    const auto units = [](const char* engine, const char* transmission) {
        return std::vector<std::string>{engine, engine, engine, transmission, transmission};
    };
    switch (protocol) {
    case 6: case 8: return units("7E8", "7E9");
    case 7: case 9: return units("18DAF110", "18DAF111");
    default: return units("10", "11");
    }
}

// Bits 0..3 of `settings`: echo, line feeds, headers, spaces.
sim::ElmPowerUpFormat formatOf(int settings) {
    return {.echo = (settings & 1) != 0,
            .linefeeds = (settings & 2) != 0,
            .headers = (settings & 4) != 0,
            .spaces = (settings & 8) != 0};
}

std::vector<std::string> listed(const TroubleCodeList& list) {
    std::vector<std::string> codes;
    for (const TroubleCodeRow& row : list.rows()) codes.emplace_back(row.code.view());
    return codes;
}

std::vector<std::string> units(const TroubleCodeList& list) {
    std::vector<std::string> out;
    for (const TroubleCodeRow& row : list.rows()) out.emplace_back(ecuText(row.ecu).view());
    return out;
}

Reading readThroughTheLink(const Cell& cell) {
    ObdLinkRig rig;
    sim::Scenario scenario = sim::Scenario::benchCar();
    scenario.vehicle.format = cell.format;
    scenario.vehicle.protocol = cell.protocol;
    scenario.vehicle.storedCodes = {0x0133, 0x0244, 0x0135};
    scenario.vehicle.pendingCodes = {0x0171};
    scenario.vehicle.mil = false;
    scenario.vehicle.ecus = {sim::ScenarioEcu{.pids = {0x01, 0x0A, 0x1F, 0x30},
                                              .storedCodes = {0x0700, 0xC100},
                                              .pendingCodes = {},
                                              .permanentCodes = {0x0700},
                                              .mil = true}};
    rig.logger->setScenario(scenario);
    Reading r;
    EXPECT_TRUE(rig.connect());
    ObdSession& session = rig.session;
    ObdInterfaceModel& model = session.model();
    // "atpc", "0100", "atdpn", "0101", and "0120" because there are PIDs beyond 20.
    session.controller().connectVehicle();
    EXPECT_TRUE(rig.pumpPausing([&] { return rig.handler.prompts.load() >= 5 && rig.linkIdle() && !model.busy(); }));
    r.connected = model.connected();
    r.bus = model.bus();
    r.mil = model.mil();
    r.status = rig.status();
    for (std::size_t i = 0; i < obdcatalogue::items().size(); ++i) r.enabled.push_back(model.itemEnabled(i));

    TroubleCodeList& codes = session.troubleCodes();
    // Stored codes: "0101" and "03"; pending codes: "07".
    const auto readCodes = [&](void (COBDInterface::*read)(), int requests, std::vector<std::string>& out) {
        codes.open();
        const int before = rig.handler.prompts.load();
        (session.controller().*read)();
        EXPECT_TRUE(rig.pumpPausing([&] { return rig.handler.prompts.load() >= before + requests && rig.linkIdle() && !model.busy(); }));
        out = listed(codes);
        if (&out == &r.stored) r.storedUnits = units(codes);
        codes.close();
    };
    readCodes(&COBDInterface::readStoredCodes, 2, r.stored);
    readCodes(&COBDInterface::readPendingCodes, 1, r.pending);
    readCodes(&COBDInterface::readPermanentCodes, 1, r.permanent);
    // Readiness, identity and the freeze frame, whose masks ask for its values.
    readCodes(&COBDInterface::readReadiness, 2, r.readiness);
    readCodes(&COBDInterface::readVehicleInfo, 4, r.readiness);
    readCodes(&COBDInterface::readFreezeFrame, 2, r.readiness);
    r.readiness.clear();
    takeDiagnosis(session.diagnosis(), r);
    return r;
}

// Each cell has its own logger, link thread and event loop; the cells of one
// bus run side by side, each on a thread that serves its rig's events.
TEST(ObdLinkFormats, EverySettingOnEveryBusReadsTheSameAsTheDefaultFormat) {
    for (int protocol : {6, 7, 3, 5, 1}) {
        std::vector<Reading> readings(16);
        {
            std::vector<std::jthread> cells;
            for (int settings = 0; settings < 16; ++settings)
                cells.emplace_back([&readings, settings, protocol] {
                    readings[static_cast<std::size_t>(settings)] = readThroughTheLink({formatOf(settings), protocol});
                });
        }
        const Reading& expected = readings[1 | 2 | 8];  // the stand-in's own format: echo, CR LF, spaces
        EXPECT_TRUE(expected.connected);
        EXPECT_TRUE(expected.mil) << "the transmission's MIL";
        EXPECT_EQ(expected.status, "Csatlakoztatva");
        EXPECT_EQ(expected.stored, (std::vector<std::string>{"P0133", "P0244", "P0135", "P0700", "U0100"}));
        EXPECT_EQ(expected.pending, std::vector<std::string>{"P0171"});
        EXPECT_EQ(expected.permanent, (std::vector<std::string>{"P0133", "P0700"}));
        // The bench car's identity, readiness and freeze frame.
        EXPECT_EQ(expected.vin, "WKX4100BNC1234567");
        EXPECT_EQ(expected.calibrationIds, std::vector<std::string>{"KVXSIM-ECM-0133"});
        EXPECT_EQ(expected.cvns.size(), 1u);
        EXPECT_EQ(expected.ecuName, "ECM-EngineControl");
        EXPECT_EQ(expected.readiness,
                  (std::vector<std::string>{"misfire complete/complete", "fuelSystem complete/complete",
                                            "components complete/complete", "catalyst incomplete/incomplete",
                                            "heatedCatalyst unsupported/unsupported",
                                            "evaporativeSystem incomplete/incomplete",
                                            "secondaryAir unsupported/unsupported", "acRefrigerant unsupported/unsupported",
                                            "oxygenSensor complete/complete", "oxygenSensorHeater complete/complete",
                                            "egrVvt unsupported/unsupported"}));
        EXPECT_EQ(expected.frameCode, "P0133");
        EXPECT_EQ(expected.frameValues, (std::vector<std::string>{"4.0=35.294118", "5.0=88.000000", "12.0=2150.000000",
                                                                   "13.0=62.000000", "17.0=18.039216"}));
        for (int settings = 0; settings < 16; ++settings) {
            const sim::ElmPowerUpFormat format = formatOf(settings);
            SCOPED_TRACE("protocol " + std::to_string(protocol) + ", echo " + std::to_string(format.echo) +
                         " linefeeds " + std::to_string(format.linefeeds) + " headers " +
                         std::to_string(format.headers) + " spaces " + std::to_string(format.spaces));
            Reading reading = readings[static_cast<std::size_t>(settings)];
            EXPECT_EQ(reading.storedUnits,
                      format.headers ? unitsWithHeaders(protocol) : std::vector<std::string>(5, std::string()));
            reading.storedUnits = expected.storedUnits;
            EXPECT_EQ(reading, expected);
        }
    }
}

}  // namespace
}  // namespace kvx::test
