// The program's own OBD line splitting, response parser and trouble-code
// decoding read what the interpreter stand-in sends over the logger's pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ProgramCodeList.h"
#include "device/LoggerContract.h"
#include "obd/ObdBus.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdLineAssembler.h"
#include "obd/ObdResponseParser.h"
#include "obd/CodeAnswerSink.h"
#include "platform/Cp1250.h"
#include "simulator/SimulatedLogger.h"
#include "support/ScriptedPrompts.h"

namespace kvx::sim {
namespace {

namespace lg = logger;
// Both directions use this one endpoint number: exchange writes its requests to it and reads the
// answers from it.
constexpr int kObd = lg::endpointNumber(lg::Pipe::Obd);

// Keeps its own copy of each answer in order of arrival. Nothing in here empties the list, so a
// test clears it before the requests whose codes it wants to judge.
struct Answers final : CodeAnswerSink {
    std::vector<test::CodeAnswerText> answers;
    void codeAnswer(std::string_view text, bool headerSeen, std::uint32_t ecu) override {
        answers.push_back({std::string(text), headerSeen, ecu});
    }
};

// The program's side of the OBD pipe: line assembler into response parser.
struct Program final : ObdLineSink {
    // Members are initialised in the order of declaration, so the model, the code sink and the
    // prompts have to stand above the parser that is built from them.
    ObdInterfaceModel model;
    Answers codes;
    ScriptedPrompts prompts;
    ObdResponseParser parser{model, codes, prompts};
    ObdLineAssembler lines{*this};
    // Grows over the object's whole life, so exchange compares it with an earlier value, not with
    // zero.
    int prompted = 0;
    std::vector<std::string> statuses;

    void rawText(const char*, std::size_t) override {}
    void prompt() override { ++prompted; }
    // The status is recorded after the parser has handled the line, so entry i is the state left
    // by line i, echo and empty lines included. The model's text is converted to UTF-8 to compare
    // with the literals in the tests.
    void line(const char* text, std::size_t length) override {
        parser.parseLine(std::string_view(text, length));
        statuses.push_back(cp1250ToUtf8(model.statusText()));
    }

    // Sends one request and reads packets until its prompt.
    void exchange(SimulatedLogger& logger, std::string_view request) {
        // A request packet is the request byte, the text's length in one byte, then the text:
        // "0100\r\n" becomes 2 + 6 = 8 bytes. The length byte limits a request to 255 characters.
        std::vector<std::uint8_t> packet{lg::kObdRequest, static_cast<std::uint8_t>(request.size())};
        packet.insert(packet.end(), request.begin(), request.end());
        // A failed ASSERT in here returns from exchange only; the calling test records the failure
        // and carries on with its next step.
        ASSERT_TRUE(logger.hostWrite(kObd, packet.data(), static_cast<std::uint32_t>(packet.size()), 0).ok());
        const int before = prompted;
        // An answer may be spread over several packets. The limit of 100 reads turns a prompt that
        // never comes into a failure below instead of an endless loop.
        for (int i = 0; i < 100 && prompted == before; ++i) {
            std::uint8_t in[lg::kObdPacketMax];
            const HostResult r = logger.hostRead(kObd, in, sizeof in, 0);
            ASSERT_TRUE(r.ok()) << request;
            lines.feedPacket(in, r.bytes);
        }
        ASSERT_GT(prompted, before) << request;
    }
};

// The top two bits pick the letter, the next two the first digit, and the low twelve bits print as
// three hex digits. 0xC100 gives index 3, digit 0 and 100, so "U0100"; 0x9F01 gives index 2, digit
// 1 and F01, so "B1F01".
std::string codeText(std::uint16_t code) {
    static constexpr char kLetters[] = "PCBU";
    char text[8];
    std::snprintf(text, sizeof text, "%c%d%03X", kLetters[code >> 14], (code >> 12) & 3, code & 0xFFF);
    return text;
}

// Whether the catalogue's first item of `pid` is enabled; nothing when the catalogue has none.
std::optional<bool> itemOfPidEnabled(const ObdInterfaceModel& model, std::uint8_t pid) {
    // The model is asked by catalogue index, not by PID, hence the search. Callers skip a PID
    // without an item, as there is nothing to compare.
    const auto items = obdcatalogue::items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].pid == pid) return model.itemEnabled(i);
    return std::nullopt;
}

// The program connects, reads the supported PIDs and the MIL, reads the stored
// and pending codes, clears them: everything it reads matches the car.
// `format`: the interpreter's power-up settings; `askBus`: the connect
// sequence asks "atdpn" (otherwise the program never learns the bus).
void readCodesBack(int protocol, const std::vector<std::uint16_t>& stored,
                   const std::vector<std::uint16_t>& pending, const ElmPowerUpFormat& format = {},
                   bool askBus = true, bool lowerCase = false) {
    SCOPED_TRACE("protocol " + std::to_string(protocol) + ", " + std::to_string(stored.size()) + " codes");
    // The bench car supplies everything not set below, such as the PID list. The MIL is tied to
    // the stored codes, and all changes are made before the logger is built from the scenario.
    Scenario scenario = Scenario::benchCar();
    scenario.vehicle.format = format;
    scenario.vehicle.quirks.lowerCaseHex = lowerCase;
    scenario.vehicle.protocol = protocol;
    scenario.vehicle.storedCodes = stored;
    scenario.vehicle.pendingCodes = pending;
    scenario.vehicle.mil = !stored.empty();
    SimulatedLogger logger(scenario);
    Program program;
    // The program's connect sequence, then its trouble-code reads.
    for (const char* request : {"atz\r\n", "atpc\r\n", "0100\r\n", "atdpn\r\n", "0120\r\n", "0101\r\n"})
        if (askBus || std::string_view(request) != "atdpn\r\n") program.exchange(logger, request);
    // Protocols from 6 up are expected as CAN and the lower ones as Other; without "atdpn" the
    // result has to stay Unknown, whatever the protocol.
    EXPECT_EQ(program.model.bus(), !askBus ? ObdBus::Unknown : protocol >= 6 ? ObdBus::Can : ObdBus::Other);
    EXPECT_TRUE(program.model.connected());
    EXPECT_EQ(program.model.mil(), !stored.empty());
    // The masks read by "0100" and "0120" must already be in the model here. Both directions are
    // checked: a supported PID enables its item, and an unsupported one leaves it disabled.
    for (std::uint8_t pid = 1; pid <= 0x3B; ++pid) {
        const bool supported = std::find(scenario.vehicle.pids.begin(), scenario.vehicle.pids.end(), pid) !=
                               scenario.vehicle.pids.end();
        if (const auto enabled = itemOfPidEnabled(program.model, pid)) {
            EXPECT_EQ(*enabled, supported) << "PID " << int(pid);
        }
    }
    // The lists are compared whole, so a missing, doubled or reordered code fails as much as a
    // wrong one.
    std::vector<std::string> want;
    for (std::uint16_t code : stored) want.push_back(codeText(code));
    program.codes.answers.clear();
    program.exchange(logger, "0101\r\n");
    program.exchange(logger, "03\r\n");
    EXPECT_EQ(test::listedCodes(program.codes.answers), want) << "stored";

    want.clear();
    for (std::uint16_t code : pending) want.push_back(codeText(code));
    // Without this the stored codes would still be among the answers when the pending ones are
    // compared.
    program.codes.answers.clear();
    program.exchange(logger, "07\r\n");
    EXPECT_EQ(test::listedCodes(program.codes.answers), want) << "pending";

    // Clearing: the following "0101" answer turns the MIL off.
    program.codes.answers.clear();
    program.exchange(logger, "04\r\n");
    program.exchange(logger, "0101\r\n");
    // Says something only for cases with stored codes, since the MIL was off from the start in the
    // others.
    EXPECT_FALSE(program.model.mil());
    // The answers were last emptied before "04", so a code reported in reply to any of these three
    // requests fails the comparison.
    program.exchange(logger, "03\r\n");
    EXPECT_EQ(test::listedCodes(program.codes.answers), std::vector<std::string>{});
}

TEST(StandInReadByProgram, CodesMilAndSupportedPidsOnEveryBus) {
    struct Case {
        int protocol;
        std::vector<std::uint16_t> stored;
        std::vector<std::uint16_t> pending;
    };
    // The counts cross message limits. On CAN three codes need 2 + 6 = 8 bytes, more than the 7 of
    // a single frame, and twelve need 26. The older buses carry three codes a message, so four
    // codes take two messages and seven take three. The second case's pending codes cover all four
    // letters; code 10 must read "P000A".
    const Case cases[] = {
        {6, {}, {}},
        {6, {0x0133, 0x0244, 0x0135}, {0x0171, 0xC100, 0x4ABC, 0x9F01}},
        {6, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
        {9, {0x0300, 0x0420, 0x0171}, {}},
        {3, {0x0133}, {0x0171, 0x0172}},
        {3, {0x0133, 0x0244, 0x0135, 0x0300}, {}},
        {4, {0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0306, 0x0307}, {0x0420}},
        {2, {0x0133}, {}},
    };
    for (const Case& c : cases) readCodesBack(c.protocol, c.stored, c.pending);
}

// Whatever the interpreter's settings (echo, line ends, headers, spaces, case)
// and whether or not the program knows the bus, it reads the same masks, MIL
// and codes on every bus.
TEST(StandInReadByProgram, EveryFormatOnEveryBusReadsTheSame) {
    // The codes contain hex letters, so the lower-case setting changes their text. Seven codes
    // need several frames or messages on every bus, and the list has all four code letters.
    const std::vector<std::uint16_t> none;
    const std::vector<std::uint16_t> one = {0x0A9B};
    const std::vector<std::uint16_t> many = {0x0133, 0x0244, 0x0135, 0xC100, 0x4ABC, 0x9F01, 0x0A9C};
    // Each bit is one setting: 21 = 16 + 4 + 1 means lower case, headers and echo on, line feeds
    // and spaces off. With nine protocols, two ways to connect and two code sets, this makes 32 *
    // 9 * 2 * 2 = 1152 runs.
    for (int settings = 0; settings < 32; ++settings) {
        const ElmPowerUpFormat format{.echo = (settings & 1) != 0,
                                      .linefeeds = (settings & 2) != 0,
                                      .headers = (settings & 4) != 0,
                                      .spaces = (settings & 8) != 0};
        // Lower case is a quirk of the vehicle, not part of the power-up format, so it travels as
        // a separate argument.
        const bool lowerCase = (settings & 16) != 0;
        SCOPED_TRACE("echo " + std::to_string(format.echo) + " linefeeds " + std::to_string(format.linefeeds) +
                     " headers " + std::to_string(format.headers) + " spaces " + std::to_string(format.spaces) +
                     " lower case " + std::to_string(lowerCase));
        for (int protocol : {6, 7, 8, 9, 3, 4, 5, 1, 2}) {
            for (bool askBus : {true, false}) {
                SCOPED_TRACE(askBus ? "bus asked" : "bus unknown");
                readCodesBack(protocol, none, one, format, askBus, lowerCase);
                readCodesBack(protocol, many, many, format, askBus, lowerCase);
            }
        }
    }
}

// Two control units answer: the program reads the union of their PIDs, the
// MIL of either, and the codes of both, engine first, in every format.
TEST(StandInReadByProgram, TwoControlUnitsInEveryFormat) {
    // PID 0x30 lies beyond the first mask, so this unit must also be heard in the answer to
    // "0120". Its three stored codes exceed a single CAN frame, while the engine's one code fits.
    const ScenarioEcu transmission{.pids = {0x01, 0x0A, 0x1F, 0x30},
                                   .storedCodes = {0x0700, 0x0715, 0xC100},
                                   .pendingCodes = {0x0730},
                                   .permanentCodes = {},
                                   .mil = true};
    for (int settings = 0; settings < 16; ++settings) {
        const ElmPowerUpFormat format{.echo = (settings & 1) != 0,
                                      .linefeeds = (settings & 2) != 0,
                                      .headers = (settings & 4) != 0,
                                      .spaces = (settings & 8) != 0};
        for (int protocol : {6, 7, 3, 5, 1}) {
            for (bool askBus : {true, false}) {
                SCOPED_TRACE("settings " + std::to_string(settings) + ", protocol " + std::to_string(protocol) +
                             (askBus ? ", bus asked" : ", bus unknown"));
                Scenario scenario = Scenario::benchCar();
                scenario.vehicle.format = format;
                scenario.vehicle.protocol = protocol;
                // The engine has one stored code, no pending one and its MIL off, so a lit MIL and
                // any pending code can come only from the second unit.
                scenario.vehicle.storedCodes = {0x0133};
                scenario.vehicle.pendingCodes = {};
                scenario.vehicle.mil = false;  // only the transmission's MIL is on
                scenario.vehicle.ecus = {transmission};
                SimulatedLogger logger(scenario);
                Program program;
                for (const char* request : {"atz\r\n", "atpc\r\n", "0100\r\n", "atdpn\r\n", "0120\r\n", "0101\r\n"})
                    if (askBus || std::string_view(request) != "atdpn\r\n") program.exchange(logger, request);
                EXPECT_TRUE(program.model.connected());
                // One unit reports the MIL off and the other on; the off must not win, whichever
                // is read last.
                EXPECT_TRUE(program.model.mil());
                // PIDs that both units support appear twice here, which does no harm because the
                // list is only searched.
                std::vector<std::uint8_t> pids = scenario.vehicle.pids;
                pids.insert(pids.end(), transmission.pids.begin(), transmission.pids.end());
                for (std::uint8_t pid = 1; pid <= 0x3B; ++pid) {
                    const bool supported = std::find(pids.begin(), pids.end(), pid) != pids.end();
                    if (const auto enabled = itemOfPidEnabled(program.model, pid)) {
                        EXPECT_EQ(*enabled, supported) << "PID " << int(pid);
                    }
                }
                program.codes.answers.clear();
                program.exchange(logger, "03\r\n");
                // Written out by hand, so this check does not depend on codeText: 0xC100 from the
                // second unit has to read "U0100".
                EXPECT_EQ(test::listedCodes(program.codes.answers),
                          (std::vector<std::string>{"P0133", "P0700", "P0715", "U0100"}));
                program.codes.answers.clear();
                program.exchange(logger, "07\r\n");
                EXPECT_EQ(test::listedCodes(program.codes.answers), std::vector<std::string>{"P0730"});
            }
        }
    }
}

// On CAN one or two codes come in a single frame, "43 01 01 33 ", with the code
// count after the service byte; the program knows the bus from "atdpn".
TEST(StandInReadByProgram, CanSingleFrameCodes) {
    const std::vector<std::uint16_t> none;
    // Two codes take 2 + 4 = 6 bytes and still fit the 7 of a single frame; a third would make it
    // 8.
    for (int protocol : {6, 7, 8, 9}) {
        readCodesBack(protocol, {0x0133}, {0x0171, 0x0172});
        readCodesBack(protocol, {0x0133, 0x0244}, {0xC100});
        readCodesBack(protocol, none, {0x0171});
    }
}

TEST(StandInReadByProgram, StatusFollowsTheInterpretersMessages) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*car)(ScenarioVehicle&);
        const char* request;
        std::vector<std::string> statuses;  // after each line of the answer (the echo line included)
    };
    // In "search" the echo leaves the status empty, the search message and the data line each set
    // it, and the empty line before the prompt keeps it: four entries. Even the unsupported "0102"
    // begins with a search, being the first request on its logger.
    const Case cases[] = {
        {"search", [](ScenarioVehicle&) {}, "0100\r\n", {"", "Jármű keresése...", "Csatlakoztatva", "Csatlakoztatva"}},
        {"ignition off", [](ScenarioVehicle& v) { v.ignition = Ignition::Off; }, "0100\r\n",
         {"", "Jármű keresése...", "Hiba: Nem lehet csatlakozni.", "Hiba: Nem lehet csatlakozni."}},
        {"bus init error", [](ScenarioVehicle& v) { v.quirks.busInitError = true; }, "0100\r\n",
         {"", "Inicializálási hiba.", "Inicializálási hiba."}},
        {"stopped", [](ScenarioVehicle& v) { v.quirks.stopped = true; }, "0100\r\n",
         {"", "Jármű keresése...", "Hiba: A kérés megszakadt (STOPPED)", "Hiba: A kérés megszakadt (STOPPED)"}},
        {"unsupported", [](ScenarioVehicle&) {}, "0102\r\n",
         {"", "Jármű keresése...", "Hiba: Nincs adat", "Hiba: Nincs adat"}},
        {"unknown", [](ScenarioVehicle&) {}, "atq\r\n", {"", "Ismeretlen parancs.", "Ismeretlen parancs."}},
        {"banner", [](ScenarioVehicle&) {}, "atz\r\n", {"", "", "Interfész kész.", "Interfész kész."}},
        {"protocol", [](ScenarioVehicle&) {}, "atdp\r\n", {"", "Protokoll: AUTO", "Protokoll: AUTO"}},
    };
    // Each case gets a new logger and program, so no earlier search or status carries over into
    // the expected list.
    for (const Case& c : cases) {
        Scenario scenario = Scenario::benchCar();
        c.car(scenario.vehicle);
        SimulatedLogger logger(scenario);
        Program program;
        program.exchange(logger, c.request);
        EXPECT_EQ(program.statuses, c.statuses) << c.name;
    }
}

}  // namespace
}  // namespace kvx::sim
