// The vehicle diagnosis read from the interpreter's lines: identity in CAN's
// multi-frame and the older buses' numbered lines, readiness of one or
// several units, the freeze frame and what asks for its values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObdParserFixture.h"
#include "obd/DiagnosisListener.h"
#include "obd/ObdBus.h"
#include "obd/ReadinessMonitor.h"

namespace kvx::test {
namespace {

// Records what the diagnosis reports. The masks stay in order of arrival, so a test can also prove
// that a second one was not sent; changes is compared with zero alone, which leaves the number of
// notifications per answer open.
struct RecordingDiagnosis final : DiagnosisListener {
    int changes = 0;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> masks;
    void diagnosisChanged() override { ++changes; }
    void freezeFramePids(std::uint8_t base, std::uint32_t mask) override { masks.emplace_back(base, mask); }
};

struct DiagnosisRig : ParserRig {
    RecordingDiagnosis heard;
    // The base's parser already exists when this body runs. It is given the address of a member,
    // so a rig must stay where it was built.
    DiagnosisRig() { parser.diagnosis().setListener(&heard); }
    const VehicleDiagnosis& d() const { return parser.diagnosis().diagnosis(); }
    void lines(const std::vector<std::string_view>& all) {
        for (std::string_view line : all) parse(line);
    }
};

constexpr std::string_view kVin = "1D4GP00R55B123456";

TEST(ObdDiagnosisReader, VinInEveryFormatOfEveryBus) {
    struct Case {
        const char* name;
        ObdBus bus;
        std::vector<std::string_view> lines;
    };
    // On CAN the answer has 0x014 = 20 bytes: 49 02, the item count 01 and 17 characters. The
    // first frame holds 6 of them, ending in 31 44 34 (1D4), the next two 7 each. On the older
    // buses the third byte numbers the line and four data bytes follow: 5 x 4 = 20, so three 00
    // precede the characters and must not reach the VIN. With headers on, such a line ends in a
    // checksum: the first one's bytes add up to 0x140, hence 40.
    const Case cases[] = {
        {"CAN, headers off: count and segments", ObdBus::Unknown,
         {"0902\r\n", "014\r\n", "0: 49 02 01 31 44 34 \r\n", "1: 47 50 30 30 52 35 35 \r\n", "2: 42 31 32 33 34 35 36 \r\n", "\r\n"}},
        {"CAN, headers on: first and consecutive frames", ObdBus::Can,
         {"7E8 10 14 49 02 01 31 44 34 \r\n", "7E8 21 47 50 30 30 52 35 35 \r\n", "7E8 22 42 31 32 33 34 35 36 \r\n"}},
        {"CAN 29-bit, headers on", ObdBus::Can,
         {"18 DA F1 10 10 14 49 02 01 31 44 34 \r\n", "18 DA F1 10 21 47 50 30 30 52 35 35 \r\n",
          "18 DA F1 10 22 42 31 32 33 34 35 36 \r\n"}},
        {"CAN, headers on, spaces off", ObdBus::Can,
         {"7E81014490201314434\r\n", "7E82147503030523535\r\n", "7E82242313233343536\r\n"}},
        {"ISO 9141, numbered lines", ObdBus::Other,
         {"49 02 01 00 00 00 31 \r\n", "49 02 02 44 34 47 50 \r\n", "49 02 03 30 30 52 35 \r\n",
          "49 02 04 35 42 31 32 \r\n", "49 02 05 33 34 35 36 \r\n"}},
        {"ISO 9141 before the bus is known, with headers", ObdBus::Unknown,
         {"48 6B 10 49 02 01 00 00 00 31 40 \r\n", "48 6B 10 49 02 02 44 34 47 50 1F \r\n",
          "48 6B 10 49 02 03 30 30 52 35 F8 \r\n", "48 6B 10 49 02 04 35 42 31 32 EC \r\n",
          "48 6B 10 49 02 05 33 34 35 36 E5 \r\n"}},
        {"lines out of order still fill their places", ObdBus::Other,
         {"49 02 01 00 00 00 31 \r\n", "49 02 03 30 30 52 35 \r\n", "49 02 02 44 34 47 50 \r\n",
          "49 02 05 33 34 35 36 \r\n", "49 02 04 35 42 31 32 \r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosisRig rig;
        // Set before the lines are fed: the 01 after 49 02 is a count on CAN and a line number
        // elsewhere. The Unknown cases leave the parser to tell them apart by the lines.
        rig.model.setBus(c.bus);
        rig.lines(c.lines);
        EXPECT_EQ(rig.d().vin.view(), kVin);
        EXPECT_GT(rig.heard.changes, 0);
        EXPECT_EQ(rig.status(), "") << "identity answers set no status";
    }
}

TEST(ObdDiagnosisReader, CalibrationIdsCvnsAndEcuName) {
    DiagnosisRig rig;
    // 0x023 = 35 bytes: 49 04, the count 02 and two IDs of 16. An ID may end inside a segment:
    // segment 2 closes the first with 33 33 00 and opens the second with 41.
    rig.model.setBus(ObdBus::Can);
    // Two calibration IDs, the second shorter and NUL-padded.
    rig.lines({"023 \r\n", "0: 49 04 02 4B 56 58 \r\n", "1: 53 49 4D 2D 45 43 4D \r\n", "2: 2D 30 31 33 33 00 41 \r\n",
               "3: 42 43 00 00 00 00 00 \r\n", "4: 00 00 00 00 00 00 00 \r\n", "5: 00 \r\n"});
    ASSERT_EQ(rig.d().calibrationIds.size(), 2u);
    EXPECT_EQ(rig.d().calibrationIds[0].view(), "KVXSIM-ECM-0133");
    EXPECT_EQ(rig.d().calibrationIds[1].view(), "ABC");
    // 0x00B = 11 bytes hold two CVNs of four, high byte first; the first spans both segments, 08
    // D3 E1 and 83.
    rig.lines({"00B \r\n", "0: 49 06 02 08 D3 E1 \r\n", "1: 83 12 34 56 78 \r\n"});
    ASSERT_EQ(rig.d().cvns.size(), 2u);
    EXPECT_EQ(rig.d().cvns[0], 0x08D3E183u);
    EXPECT_EQ(rig.d().cvns[1], 0x12345678u);
    // 0x017 = 23 leaves 20 bytes of name: ECM, a 00, then -EngineControl and padding. The 00 in
    // the middle has to be skipped, not taken as the end, or the name would stop at ECM.
    rig.lines({"017 \r\n", "0: 49 0A 01 45 43 4D \r\n", "1: 00 2D 45 6E 67 69 6E \r\n", "2: 65 43 6F 6E 74 72 6F \r\n",
               "3: 6C 00 00 00 00 00 00 \r\n"});
    EXPECT_EQ(rig.d().ecuName.view(), "ECM-EngineControl");
    // On ISO 9141 a CVN is one line, a calibration ID four.
    DiagnosisRig iso;
    iso.model.setBus(ObdBus::Other);
    // The third byte is a line number here, so the 01 of the CVN line is no count. Four lines of
    // four bytes make up the 16 of one ID.
    iso.lines({"49 06 01 08 D3 E1 83 \r\n", "49 04 01 4B 56 58 53 \r\n", "49 04 02 49 4D 2D 45 \r\n",
               "49 04 03 43 4D 2D 30 \r\n", "49 04 04 31 33 33 00 \r\n"});
    ASSERT_EQ(iso.d().cvns.size(), 1u);
    EXPECT_EQ(iso.d().cvns[0], 0x08D3E183u);
    ASSERT_EQ(iso.d().calibrationIds.size(), 1u);
    EXPECT_EQ(iso.d().calibrationIds[0].view(), "KVXSIM-ECM-0133");
}

TEST(ObdDiagnosisReader, IdentityIsTheFirstAnsweringUnits) {
    DiagnosisRig rig;
    rig.model.setBus(ObdBus::Can);
    // The second unit's answer is complete as well and spells TCM-Transmission; it must neither
    // replace the first name nor mix with it.
    rig.lines({"7E8 10 17 49 0A 01 45 43 4D \r\n", "7E8 21 00 2D 45 6E 67 69 6E \r\n", "7E8 22 65 43 6F 6E 74 72 6F \r\n",
               "7E8 23 6C 00 00 00 00 00 00 \r\n",
               "7E9 10 17 49 0A 01 54 43 4D \r\n", "7E9 21 00 2D 54 72 61 6E 73 \r\n", "7E9 22 6D 69 73 73 69 6F 6E \r\n",
               "7E9 23 00 00 00 00 00 00 00 \r\n"});
    EXPECT_EQ(rig.d().ecuName.view(), "ECM-EngineControl");
    rig.parse("ATZ\r\n");
    EXPECT_TRUE(rig.d().ecuName.empty()) << "a reset forgets the vehicle";
}

using Row = std::pair<std::string_view, MonitorStatus>;

// A row with no value for this drive cycle comes out as Unsupported, just like a monitor not
// enabled, so a missing PID 41 has to be checked on thisCycle itself. The rows are a copy, to be
// taken again after each answer.
std::vector<Row> rowsOf(const VehicleDiagnosis& d, bool cycle = false) {
    std::vector<Row> rows;
    for (const ReadinessRow& r : d.readiness)
        rows.emplace_back(readiness::monitorId(r.monitor), cycle ? r.thisCycle.value_or(MonitorStatus::Unsupported) : r.status);
    return rows;
}

constexpr MonitorStatus C = MonitorStatus::Complete;
constexpr MonitorStatus I = MonitorStatus::Incomplete;
constexpr MonitorStatus U = MonitorStatus::Unsupported;

TEST(ObdDiagnosisReader, ReadinessOfASparkAndACompressionEngine) {
    struct Case {
        std::string_view line;
        bool compression;
        bool mil;
        int codes;
        std::vector<Row> rows;
    };
    // B 07: the three supported, complete; C 65, D 05: catalyst and EVAP incomplete.
    const std::vector<Row> benchCar = {{"misfire", C},           {"fuelSystem", C},   {"components", C},
                                       {"catalyst", I},          {"heatedCatalyst", U}, {"evaporativeSystem", I},
                                       {"secondaryAir", U},      {"acRefrigerant", U}, {"oxygenSensor", C},
                                       {"oxygenSensorHeater", C}, {"egrVvt", U}};
    // Byte A has the lamp in bit 7 and the code count below it: 81 is lamp on, one code. B marks
    // the first three monitors supported in bits 0 to 2 and incomplete in bits 4 to 6; bit 3
    // selects the compression table. C and D do the same for the others, bit for bit: C 65 sets
    // bits 0, 2, 5 and 6, D 05 bits 0 and 2, so the oxygen sensor and its heater remain complete.
    // Unsupported monitors keep their row.
    const Case cases[] = {
        {"41 01 81 07 65 05 \r\n", false, true, 1, benchCar},
        // B 37: the three supported, misfire and fuel system incomplete; C FF all; D 80: EGR incomplete.
        {"41 01 03 37 FF 80 \r\n", false, false, 3,
         {{"misfire", I}, {"fuelSystem", I}, {"components", C}, {"catalyst", C}, {"heatedCatalyst", C},
          {"evaporativeSystem", C}, {"secondaryAir", C}, {"acRefrigerant", C}, {"oxygenSensor", C},
          {"oxygenSensorHeater", C}, {"egrVvt", I}}},
        // B 0F: compression ignition; C E9, D 40: the PM filter incomplete, no NOx/SCR.
        {"41 01 00 0F E9 40 \r\n", true, false, 0,
         {{"misfire", C}, {"fuelSystem", C}, {"components", C}, {"nmhcCatalyst", C}, {"noxScr", U},
          {"boostPressure", C}, {"exhaustGasSensor", C}, {"pmFilter", I}, {"egrVvt", C}}},
        // Headers on, spaces off.
        {"7E806410181076505\r\n", false, true, 1, benchCar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        DiagnosisRig rig;
        rig.parse(c.line);
        EXPECT_TRUE(rig.d().statusKnown);
        EXPECT_EQ(rig.d().compressionIgnition, c.compression);
        EXPECT_EQ(rig.d().mil, c.mil);
        EXPECT_EQ(rig.d().codeCount, c.codes);
        EXPECT_EQ(rowsOf(rig.d()), c.rows);
        EXPECT_FALSE(rig.d().readiness[0].thisCycle) << "no PID 41 yet";
    }
}

TEST(ObdDiagnosisReader, UnitsAddUpAndThisDriveCycleComesFromPid41) {
    // A is 81 and 82, so 1 + 2 = 3 codes. The transmission's B 44 sets bit 2, components
    // supported, and bit 6, incomplete, which outweighs the engine's complete.
    DiagnosisRig rig;
    // The engine: catalyst incomplete; the transmission: only components, incomplete.
    rig.lines({"0101\r\n", "7E8 06 41 01 81 07 65 01 \r\n", "7E9 06 41 01 82 44 00 00 \r\n", "\r\n"});
    EXPECT_TRUE(rig.d().mil);
    EXPECT_EQ(rig.d().codeCount, 3);
    std::vector<Row> rows = rowsOf(rig.d());
    EXPECT_EQ(rows[2], (Row{"components", I})) << "incomplete in one unit is incomplete";
    EXPECT_EQ(rows[3], (Row{"catalyst", I}));
    EXPECT_EQ(rows[6], (Row{"secondaryAir", U}));
    // The engine answers again: its answer replaces its last, the transmission's stays.
    rig.lines({"0101\r\n", "7E8 06 41 01 00 07 65 00 \r\n", "\r\n"});
    // The engine now counts 0 and the transmission's 82 is kept: 0 + 2 = 2.
    EXPECT_EQ(rig.d().codeCount, 2);
    EXPECT_TRUE(rig.d().mil) << "the transmission's";
    rows = rowsOf(rig.d());
    EXPECT_EQ(rows[3], (Row{"catalyst", C}));
    EXPECT_EQ(rows[2], (Row{"components", I}));
    // Without headers the lines of one answer add up; the next answer starts afresh.
    DiagnosisRig plain;
    plain.lines({"0101\r\n", "41 01 81 07 65 01 \r\n", "41 01 82 44 00 00 \r\n", "\r\n"});
    EXPECT_EQ(plain.d().codeCount, 3);
    // No address tells which unit a line came from, so the old total of 3 has to go as a whole;
    // otherwise cleared codes would linger.
    plain.lines({"0101\r\n", "41 01 00 07 65 00 \r\n", "\r\n"});
    EXPECT_EQ(plain.d().codeCount, 0);
    EXPECT_EQ(rowsOf(plain.d())[3], (Row{"catalyst", C}));
    // PID 41: enabled and incomplete this drive cycle.
    plain.lines({"0141\r\n", "41 41 00 07 61 01 \r\n", "\r\n"});
    // C 61 lacks the bit 2 that 65 had, so EVAP is not enabled; D 01 leaves the catalyst
    // incomplete in this cycle's column alone.
    rows = rowsOf(plain.d(), true);
    EXPECT_EQ(rows[0], (Row{"misfire", C}));
    EXPECT_EQ(rows[3], (Row{"catalyst", I}));
    EXPECT_EQ(rows[5], (Row{"evaporativeSystem", U})) << "not enabled this cycle";
    EXPECT_EQ(rows[8], (Row{"oxygenSensor", C}));
    EXPECT_EQ(rowsOf(plain.d())[3], (Row{"catalyst", C})) << "since the clear stays as PID 01 said";
}

TEST(ObdDiagnosisReader, FreezeFrameOfTheUnitThatStoredIt) {
    DiagnosisRig rig;
    rig.model.setBus(ObdBus::Can);
    // After 42 come PID 02, the frame number 00 and the code: 01 33 is P0133. The second unit's 07
    // 00 would be P0700.
    rig.lines({"020200\r\n", "7E8 05 42 02 00 01 33 \r\n", "7E9 05 42 02 00 07 00 \r\n", "\r\n"});
    ASSERT_TRUE(rig.d().freezeFrame.code);
    EXPECT_EQ(rig.d().freezeFrame.code->view(), "P0133") << "the first unit's frame";
    EXPECT_TRUE(rig.heard.masks.empty());
    // The mask's top bit stands for PID 01, so 58 18 80 00 names 02, 04, 05, 0C, 0D and 11.
    rig.lines({"020000\r\n", "7E8 07 42 00 00 58 18 80 00 \r\n", "7E9 07 42 00 00 40 00 00 00 \r\n", "\r\n"});
    ASSERT_EQ(rig.heard.masks.size(), 1u) << "only the frame's unit's mask asks for values";
    EXPECT_EQ(rig.heard.masks[0], (std::pair<std::uint8_t, std::uint32_t>{0x00, 0x58188000u}));
    // PID 06 is not in that mask and its answer is still taken. The last answer, 0 rpm from 7E9,
    // must leave the engine's value alone.
    rig.lines({"020C00\r\n", "7E8 05 42 0C 00 21 98 \r\n", "\r\n", "020500\r\n", "7E8 04 42 05 00 80 \r\n", "\r\n",
               "020600\r\n", "7E8 05 42 06 00 90 70 \r\n", "\r\n", "020C00\r\n", "7E8 05 42 0C 00 21 A0 \r\n", "\r\n",
               "020C00\r\n", "7E9 05 42 0C 00 00 00 \r\n", "\r\n"});
    const FreezeFrame& frame = rig.d().freezeFrame;
    struct Value {
        std::uint8_t pid;
        std::uint8_t index;
        double value;
        std::string_view shortName;
    };
    // In the order of first reading; a repeated PID is overwritten in place. 21 A0 is 8608 / 4 =
    // 2152, where 21 98 gave 2150; 80 is 128 - 40 = 88; 90 is 144 x 100 / 128 - 100 = 12.5.
    const Value expected[] = {
        {0x0C, 0, 2152.0, "Fordsz."},  // read again: the later answer
        {0x05, 0, 88.0, "Tvíz"},
        {0x06, 0, 12.5, "Röv.t. B1"},  // a PID of two values gives both
        {0x06, 1, -100.0 + 0x70 * 0.78125, "Röv.t. B3"},
    };
    ASSERT_EQ(frame.values.size(), std::size(expected));
    for (std::size_t i = 0; i < frame.values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.values[i].pid, expected[i].pid);
        EXPECT_EQ(frame.values[i].valueIndex, expected[i].index);
        EXPECT_DOUBLE_EQ(frame.values[i].value, expected[i].value);
        EXPECT_EQ(cp1250ToUtf8(frame.values[i].name), expected[i].shortName);
    }
    EXPECT_EQ(cp1250ToUtf8(frame.values[1].unit), "°C");
    // The text has to end in 2152: characters may stand before the number, none after it.
    EXPECT_EQ(std::string(frame.values[0].text.view()).find("2152"), std::string(frame.values[0].text.view()).size() - 4);
    // A clear takes the frame; a frame of 0000 is none.
    rig.lines({"04\r\n", "7E8 01 44 \r\n", "7E9 01 44 \r\n", "\r\n"});
    EXPECT_FALSE(rig.d().freezeFrame.code);
    EXPECT_TRUE(rig.d().freezeFrame.values.empty());
    // With code 00 00 there is no frame, so the mask that follows is not passed on and the count
    // stays at the earlier one.
    rig.lines({"020200\r\n", "7E8 05 42 02 00 00 00 \r\n", "\r\n", "020000\r\n", "7E8 07 42 00 00 40 00 00 00 \r\n", "\r\n"});
    EXPECT_FALSE(rig.d().freezeFrame.code);
    EXPECT_EQ(rig.heard.masks.size(), 1u) << "no frame: no values asked";
}

}  // namespace
}  // namespace kvx::test
