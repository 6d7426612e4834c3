/*
 * Feeds request lines to a simulated ELM327 adapter connected to a scenario car and compares the
 * returned bytes exactly, with echo, line ends and prompt. Most of it is one table: a case
 * prepares a car, then sends its requests in order to a single interpreter, so echo, headers, the
 * protocol found and cleared codes carry over from one exchange to the next, but not to the next
 * case. The remaining tests cover split input, delayed answers, polling and reset. Time is passed
 * in by the caller, so no test really waits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InterpreterOutputText.h"
#include "simulator/Elm327Interpreter.h"

namespace kvx::sim {
namespace {

using namespace std::string_literals;

// The order of the exchanges matters: a switch such as ATE0 or ATH1 changes how the following
// answers look.
struct Exchange {
    std::string request;  // sent as it is, CR LF included
    // A std::string can hold a zero byte. The stray-byte case therefore needs the s suffix on its
    // literal; built from a plain literal, the string would end at the \0.
    std::string output;   // the exact bytes that come back
};

struct Case {
    const char* name;
    // Changes a default car before the interpreter is built on it.
    std::function<void(ScenarioVehicle&)> car;
    std::vector<Exchange> exchanges;
};

void none(ScenarioVehicle&) {}

// The default car: CAN 11/500, running, the default PID list, no codes.
const std::string kMask00 = "41 00 BE 3F B8 11 \r\n";  // 01 03-07 0B-11 13-15 1C, and 20
// The four bytes after the echoed PID are a bit mask, highest bit first, starting with the PID
// after the one asked for. Here 80 in the first byte is 21, 02 in the second (29 to 30) is 2F, and
// 20 in the third (31 to 38) is 33. The lowest bit of the last byte says that there is a further
// mask; it is 0 here, so 0140 gets NO DATA.
const std::string kMask20 = "41 20 80 02 20 00 \r\n";  // 21 2F 33

// A car with a VIN, a calibration ID, an ECU name, a freeze frame, readiness
// and a permanent code, on CAN 11/500.
void diagnosedCar(ScenarioVehicle& v) {
    // 17 characters, so the answer is 49 02 01 plus 17, which is 20 bytes or 014 in hex. On CAN
    // the first frame carries 6 of them and two more carry 7 each, which fills the last one
    // exactly.
    v.vin = "1D4GP00R55B123456";
    v.calibrationIds = {"KVXSIM-ECM-0133"};
    // The answer splits this at the dash: ECM is filled with a zero to 4 bytes, then come the dash
    // and the name, filled with zeros to 20 bytes in all. With 49 0A 01 before it that is 23
    // bytes, or 017 in hex. The remaining zeros in the last line only fill up the CAN frame.
    v.ecuName = "ECM-EngineControl";
    v.storedCodes = {0x0133};
    // Listed separately from the stored codes because mode 04 removes those and leaves this one.
    v.permanentCodes = {0x0133};
    // Together with the single stored code this makes the first data byte of 0101 81: 80 for the
    // lamp and 1 for the count.
    v.mil = true;
    // The code that caused the frame, then PIDs with their values in physical units. 2150 rpm is
    // sent in quarters, 8600 or 21 98 in hex; a load of 35.3 % of 255 is 90, or 5A. The frame's
    // own mask, 58 18 80 00, lists exactly 02 (the code), 04, 05, 0C, 0D and 11, so 020600 gets NO
    // DATA although the frame exists.
    v.freezeFrame = {0x0133, {{0x04, 35.3}, {0x05, 88.0}, {0x0C, 2150.0}, {0x0D, 62.0}, {0x11, 18.0}}};
    // Catalyst and evaporative system incomplete; heated catalyst, secondary air, A/C and EGR not there.
    v.readiness = {.given = true, .incomplete = 1u << 8 | 1u << 10, .unsupported = 1u << 9 | 1u << 11 | 1u << 12 | 1u << 15};
}

// An answer is built up as echo, an optional search or bus-init line, the data lines, an empty
// line and the prompt. The search line appears when the bus has yet to be found: a successful
// search is remembered until ATPC, ATD, ATZ or a new protocol, while with the ignition off each
// request searches again and fails. Data lines keep a space after the last byte unless ATS0 is
// set, and the space must be in the expected text.
TEST(Elm327Interpreter, CommandsAndQuirksGiveTheExactBytes) {
    // Some rows need working out. An odd number of digits (010) is a malformed request and gets a
    // question mark, while a well-formed one that the car does not support gets NO DATA. Of 130
    // digits only 128 are kept and echoed. On ISO 14230 the first header byte is 80 plus the
    // length, so six data bytes give 86. The last byte there is the sum of those before it, modulo
    // 256: they add up to 38E, so 8E is sent.
    const Case cases[] = {
        {"banner and identity",
         none,
         {{"ATZ\r\n", "ATZ\r\n\r\nELM327 v1.5\r\n\r\n>"},
          {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"},
          {"at@1\r\n", "at@1\r\nOBDII to RS232 Interpreter\r\n\r\n>"},
          {"atws\r\n", "atws\r\n\r\nELM327 v1.5\r\n\r\n>"},
          {"atrv\r\n", "atrv\r\n13.8V\r\n\r\n>"}}},
        {"echo off and on again",
         none,
         {{"ATE0\r\n", "ATE0\r\nOK\r\n\r\n>"},
          {"ati\r\n", "ELM327 v1.5\r\n\r\n>"},
          {"ATE1\r\n", "OK\r\n\r\n>"},
          {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"},
          {"ate0\r\n", "ate0\r\nOK\r\n\r\n>"},
          {"atz\r\n", "\r\nELM327 v1.5\r\n\r\n>"},  // the reset turns echo back on
          {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"}}},
        {"automatic search once, again after ATPC",
         none,
         {{"atdp\r\n", "atdp\r\nAUTO\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n" + kMask00 + "\r\n>"},
          {"0120\r\n", "0120\r\n" + kMask20 + "\r\n>"},
          {"atdp\r\n", "atdp\r\nAUTO, ISO 15765-4 (CAN 11/500)\r\n\r\n>"},
          {"atdpn\r\n", "atdpn\r\nA6\r\n\r\n>"},
          {"atpc\r\n", "atpc\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n" + kMask00 + "\r\n>"}}},
        {"fixed protocol of the car: bus init on ISO",
         [](ScenarioVehicle& v) { v.protocol = 3; },
         {{"atsp3\r\n", "atsp3\r\nOK\r\n\r\n>"},
          {"atdp\r\n", "atdp\r\nISO 9141-2\r\n\r\n>"},
          {"atdpn\r\n", "atdpn\r\n3\r\n\r\n>"},
          {"0100\r\n", "0100\r\nBUS INIT: ...OK\r\n" + kMask00 + "\r\n>"},
          {"0100\r\n", "0100\r\n" + kMask00 + "\r\n>"}}},
        {"fixed protocol of the car: nothing extra on CAN",
         none,
         {{"atsp6\r\n", "atsp6\r\nOK\r\n\r\n>"}, {"0100\r\n", "0100\r\n" + kMask00 + "\r\n>"}}},
        {"protocols the car does not speak",
         none,
         {{"atsp3\r\n", "atsp3\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nBUS INIT: ...ERROR\r\n\r\n>"},
          {"atsp7\r\n", "atsp7\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nCAN ERROR\r\n\r\n>"},
          {"atsp1\r\n", "atsp1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nNO DATA\r\n\r\n>"},
          {"atspa3\r\n", "atspa3\r\nOK\r\n\r\n>"},  // automatic, trying 3 first
          {"0100\r\n", "0100\r\nSEARCHING...\r\n" + kMask00 + "\r\n>"},
          {"atspd\r\n", "atspd\r\n?\r\n\r\n>"},
          {"atsp\r\n", "atsp\r\n?\r\n\r\n>"}}},
        {"ignition off",
         [](ScenarioVehicle& v) { v.ignition = Ignition::Off; },
         {{"0100\r\n", "0100\r\nSEARCHING...\r\nUNABLE TO CONNECT\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\nUNABLE TO CONNECT\r\n\r\n>"},
          {"atdp\r\n", "atdp\r\nAUTO\r\n\r\n>"},
          {"atrv\r\n", "atrv\r\n12.6V\r\n\r\n>"},
          {"atsp6\r\n", "atsp6\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nCAN ERROR\r\n\r\n>"}}},
        {"ignition on, engine stopped",
         [](ScenarioVehicle& v) { v.ignition = Ignition::On; },
         {{"010C\r\n", "010C\r\nSEARCHING...\r\n41 0C 00 00 \r\n\r\n>"}, {"010D\r\n", "010D\r\n41 0D 00 \r\n\r\n>"}}},
        {"unsupported, unknown and malformed requests",
         none,
         {{"0102\r\n", "0102\r\nSEARCHING...\r\nNO DATA\r\n\r\n>"},
          {"0140\r\n", "0140\r\nNO DATA\r\n\r\n>"},
          {"0902\r\n", "0902\r\nNO DATA\r\n\r\n>"},
          {"01\r\n", "01\r\nNO DATA\r\n\r\n>"},
          {"0 1 0 d\r\n", "0 1 0 d\r\n41 0D 00 \r\n\r\n>"},  // spaces and case do not matter
          {"010\r\n", "010\r\n?\r\n\r\n>"},
          {"hello\r\n", "hello\r\n?\r\n\r\n>"},
          {"atxyz\r\n", "atxyz\r\n?\r\n\r\n>"},
          {std::string(130, '1') + "\r\n", std::string(128, '1') + "\r\n?\r\n\r\n>"},
          {"\r\n", "\r\n\r\n>"}}},
        {"spaces, line feeds and headers switches",
         none,
         {{"ats0\r\n", "ats0\r\nOK\r\n\r\n>"},
          {"010d\r\n", "010d\r\nSEARCHING...\r\n410D00\r\n\r\n>"},
          {"ats1\r\n", "ats1\r\nOK\r\n\r\n>"},
          {"atl0\r\n", "atl0\r\nOK\r\r>"},
          {"010d\r\n", "010d\r41 0D 00 \r\r>"},
          {"atl1\r\n", "atl1\rOK\r\n\r\n>"},
          {"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"atm0\r\n", "atm0\r\nOK\r\n\r\n>"},
          {"atat2\r\n", "atat2\r\nOK\r\n\r\n>"},
          {"atst 32\r\n", "atst 32\r\nOK\r\n\r\n>"},
          {"atd\r\n", "atd\r\nOK\r\n\r\n>"},
          {"atdp\r\n", "atdp\r\nAUTO\r\n\r\n>"}}},
        {"codes, clearing and the MIL on CAN",
         [](ScenarioVehicle& v) {
             v.coolantStart = 90.0;
             // Two codes and the lamp make the first byte of 0101 82. On CAN the answer to 03 has
             // the count first, 43 02 and then two bytes a code. That is 6 bytes and fits a single
             // frame; the three codes of the next case need 8, so they are split over two.
             v.storedCodes = {0x0133, 0x0244};
             // Reported by 07 only: it is neither in the answer to 03 nor in the count that 0101
             // gives.
             v.pendingCodes = {0x0171};
             // Request 04 puts the lamp out along with both lists of codes, so the byte falls from
             // 82 to 00.
             v.mil = true;
         },
         {{"0101\r\n", "0101\r\nSEARCHING...\r\n41 01 82 07 65 00 \r\n\r\n>"},
          {"03\r\n", "03\r\n43 02 01 33 02 44 \r\n\r\n>"},
          {"07\r\n", "07\r\n47 01 01 71 \r\n\r\n>"},
          {"04\r\n", "04\r\n44 \r\n\r\n>"},
          {"0101\r\n", "0101\r\n41 01 00 07 65 00 \r\n\r\n>"},
          {"03\r\n", "03\r\n43 00 \r\n\r\n>"},
          {"07\r\n", "07\r\n47 00 \r\n\r\n>"},
          {"0300\r\n", "0300\r\nNO DATA\r\n\r\n>"}}},
        {"headers on CAN 11-bit, frames of a long answer, no auto formatting",
         [](ScenarioVehicle& v) { v.storedCodes = {0x0133, 0x0244, 0x0135}; },
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n7E8 06 41 00 BE 3F B8 11 \r\n\r\n>"},
          {"03\r\n", "03\r\n7E8 10 08 43 03 01 33 02 44 \r\n7E8 21 01 35 00 00 00 00 00 \r\n\r\n>"},
          {"ath0\r\n", "ath0\r\nOK\r\n\r\n>"},
          {"03\r\n", "03\r\n008 \r\n0: 43 03 01 33 02 44 \r\n1: 01 35 00 00 00 00 00 \r\n\r\n>"},
          {"atcaf0\r\n", "atcaf0\r\nOK\r\n\r\n>"},
          {"010d\r\n", "010d\r\n03 41 0D 00 00 00 00 00 \r\n\r\n>"},
          {"atal\r\n", "atal\r\nOK\r\n\r\n>"},
          {"atd\r\n", "atd\r\nOK\r\n\r\n>"},
          {"010d\r\n", "010d\r\nSEARCHING...\r\n41 0D 00 \r\n\r\n>"}}},
        {"headers on CAN 29-bit", [](ScenarioVehicle& v) { v.protocol = 7; },
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n18 DA F1 10 06 41 00 BE 3F B8 11 \r\n\r\n>"}}},
        {"headers on ISO 9141-2, with the checksum", [](ScenarioVehicle& v) { v.protocol = 3; },
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n48 6B 10 41 00 BE 3F B8 11 CA \r\n\r\n>"}}},
        {"headers on ISO 14230, the length in the format byte", [](ScenarioVehicle& v) { v.protocol = 5; },
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n86 F1 10 41 00 BE 3F B8 11 8E \r\n\r\n>"}}},
        {"headers on J1850 PWM and VPW, with the CRC", [](ScenarioVehicle& v) { v.protocol = 1; },
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n41 6B 10 41 00 BE 3F B8 11 1F \r\n\r\n>"},
          {"atsp2\r\n", "atsp2\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nNO DATA\r\n\r\n>"}}},
        {"a second control unit answers after the engine's",
         [](ScenarioVehicle& v) { v.ecus = {ScenarioEcu{.pids = {0x01}, .storedCodes = {0x0700}, .pendingCodes = {}, .permanentCodes = {}, .mil = true}}; },
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0100\r\n", "0100\r\nSEARCHING...\r\n7E8 06 41 00 BE 3F B8 11 \r\n7E9 06 41 00 80 00 00 00 \r\n\r\n>"},
          {"010d\r\n", "010d\r\n7E8 03 41 0D 00 \r\n\r\n>"},
          {"03\r\n", "03\r\n7E8 02 43 00 \r\n7E9 04 43 01 07 00 \r\n\r\n>"},
          {"04\r\n", "04\r\n7E8 01 44 \r\n7E9 01 44 \r\n\r\n>"},
          {"0102\r\n", "0102\r\nNO DATA\r\n\r\n>"}}},
        {"another maker's power-up format, back after ATD and ATZ",
         [](ScenarioVehicle& v) { v.format = {.echo = false, .linefeeds = false, .headers = true, .spaces = false}; },
         {{"ati\r\n", "ELM327 v1.5\r\r>"},
          {"0100\r\n", "SEARCHING...\r7E8064100BE3FB811\r\r>"},
          {"ate1\r\n", "OK\r\r>"},
          {"atd\r\n", "atd\rOK\r\r>"},
          {"ati\r\n", "ELM327 v1.5\r\r>"},
          {"ats1\r\n", "OK\r\r>"},
          {"atz\r\n", "\rELM327 v1.5\r\r>"},
          {"010d\r\n", "SEARCHING...\r7E803410D00\r\r>"}}},
        {"identity, freeze frame, readiness and permanent codes on CAN, multi-frame like a chip",
         diagnosedCar,
         {{"0902\r\n", "0902\r\nSEARCHING...\r\n014 \r\n0: 49 02 01 31 44 34 \r\n1: 47 50 30 30 52 35 35 \r\n"
                       "2: 42 31 32 33 34 35 36 \r\n\r\n>"},
          {"090A\r\n", "090A\r\n017 \r\n0: 49 0A 01 45 43 4D \r\n1: 00 2D 45 6E 67 69 6E \r\n2: 65 43 6F 6E 74 72 6F \r\n"
                       "3: 6C 00 00 00 00 00 00 \r\n\r\n>"},
          {"0906\r\n", "0906\r\n49 06 01 08 D3 E1 83 \r\n\r\n>"},
          {"0900\r\n", "0900\r\n49 00 54 40 00 00 \r\n\r\n>"},
          {"0A\r\n", "0A\r\n4A 01 01 33 \r\n\r\n>"},
          {"020200\r\n", "020200\r\n42 02 00 01 33 \r\n\r\n>"},
          {"020000\r\n", "020000\r\n42 00 00 58 18 80 00 \r\n\r\n>"},
          {"020C00\r\n", "020C00\r\n42 0C 00 21 98 \r\n\r\n>"},
          {"020400\r\n", "020400\r\n42 04 00 5A \r\n\r\n>"},
          {"020C01\r\n", "020C01\r\nNO DATA\r\n\r\n>"},
          {"020600\r\n", "020600\r\nNO DATA\r\n\r\n>"},
          {"0101\r\n", "0101\r\n41 01 81 07 65 05 \r\n\r\n>"},
          {"0141\r\n", "0141\r\n41 41 00 07 65 05 \r\n\r\n>"},
          // A clear removes the frame and the monitors' results, not the permanent code.
          {"04\r\n", "04\r\n44 \r\n\r\n>"},
          {"020200\r\n", "020200\r\n42 02 00 00 00 \r\n\r\n>"},
          {"020C00\r\n", "020C00\r\nNO DATA\r\n\r\n>"},
          {"0101\r\n", "0101\r\n41 01 00 07 65 65 \r\n\r\n>"},
          {"0A\r\n", "0A\r\n4A 01 01 33 \r\n\r\n>"}}},
        {"the VIN in first and consecutive frames with headers on CAN",
         diagnosedCar,
         {{"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0902\r\n", "0902\r\nSEARCHING...\r\n7E8 10 14 49 02 01 31 44 34 \r\n7E8 21 47 50 30 30 52 35 35 \r\n"
                       "7E8 22 42 31 32 33 34 35 36 \r\n\r\n>"}}},
        {"the VIN in numbered lines on ISO 9141, with and without headers",
         [](ScenarioVehicle& v) {
             diagnosedCar(v);
             // Outside CAN the answer goes out in numbered lines of four data bytes. Three zeros
             // come before the 17 characters, which makes 20 bytes and five full lines. With
             // headers on, a checksum follows: the first line's bytes add up to 140 in hex, so 40
             // is sent. The answer to 0A has no count here and is filled with zeros to three
             // codes.
             v.protocol = 3;
         },
         {{"0902\r\n", "0902\r\nSEARCHING...\r\n49 02 01 00 00 00 31 \r\n49 02 02 44 34 47 50 \r\n49 02 03 30 30 52 35 \r\n"
                       "49 02 04 35 42 31 32 \r\n49 02 05 33 34 35 36 \r\n\r\n>"},
          {"0A\r\n", "0A\r\n4A 01 33 00 00 00 00 \r\n\r\n>"},
          {"ath1\r\n", "ath1\r\nOK\r\n\r\n>"},
          {"0902\r\n", "0902\r\n48 6B 10 49 02 01 00 00 00 31 40 \r\n48 6B 10 49 02 02 44 34 47 50 1F \r\n"
                       "48 6B 10 49 02 03 30 30 52 35 F8 \r\n48 6B 10 49 02 04 35 42 31 32 EC \r\n"
                       "48 6B 10 49 02 05 33 34 35 36 E5 \r\n\r\n>"}}},
        {"a compression engine's monitors", [](ScenarioVehicle& v) {
             // Sets bit 3 of the second data byte, so it reads 0F where the other cars give 07.
             v.compressionIgnition = true;
             // Bits 8 to 15 stand for the monitors in the last two bytes. Taking out bit 9 leaves
             // E9 in the byte of supported monitors, and bit 14 becomes 40 in the byte of
             // incomplete ones.
             v.readiness = {.given = true, .incomplete = 1u << 14, .unsupported = 1u << 9};  // PM filter; no NOx/SCR
         },
         {{"0101\r\n", "0101\r\nSEARCHING...\r\n41 01 00 0F E9 40 \r\n\r\n>"}}},
        {"no identity and no frame: NO DATA", none,
         {{"0902\r\n", "0902\r\nSEARCHING...\r\nNO DATA\r\n\r\n>"},
          {"0900\r\n", "0900\r\nNO DATA\r\n\r\n>"},
          {"020200\r\n", "020200\r\n42 02 00 00 00 \r\n\r\n>"},
          {"020000\r\n", "020000\r\n42 00 00 40 00 00 00 \r\n\r\n>"},
          {"0A\r\n", "0A\r\n4A 00 \r\n\r\n>"}}},
        {"battery voltage of the scenario", [](ScenarioVehicle& v) { v.batteryVolts = 11.9; },
         {{"atrv\r\n", "atrv\r\n11.9V\r\n\r\n>"}}},
        {"quirk: bus init error",
         [](ScenarioVehicle& v) { v.quirks.busInitError = true; },
         {{"0100\r\n", "0100\r\nBUS INIT: ...ERROR\r\n\r\n>"}, {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"}}},
        {"quirk: stopped",
         [](ScenarioVehicle& v) { v.quirks.stopped = true; },
         {{"0100\r\n", "0100\r\nSEARCHING...\r\nSTOPPED\r\n\r\n>"}, {"atpc\r\n", "atpc\r\nOK\r\n\r\n>"}}},
        {"quirk: doubled prompt",
         [](ScenarioVehicle& v) { v.quirks.doublePrompt = true; },
         {{"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>>"}, {"010d\r\n", "010d\r\nSEARCHING...\r\n41 0D 00 \r\n\r\n>>"}}},
        {"quirk: echo off from power-up",
         [](ScenarioVehicle& v) { v.quirks.echoOff = true; },
         {{"ati\r\n", "ELM327 v1.5\r\n\r\n>"},
          {"atz\r\n", "\r\nELM327 v1.5\r\n\r\n>"},
          {"ate1\r\n", "OK\r\n\r\n>"},
          {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"}}},
        {"quirk: lower-case hex",
         [](ScenarioVehicle& v) { v.quirks.lowerCaseHex = true; },
         {{"0100\r\n", "0100\r\nSEARCHING...\r\n41 00 be 3f b8 11 \r\n\r\n>"}}},
        {"quirk: a stray byte before the prompt",
         [](ScenarioVehicle& v) { v.quirks.strayByte = 0; },
         {{"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n\0>"s}}},
        {"quirk: no answer after the echo",
         [](ScenarioVehicle& v) { v.quirks.noAnswer = true; },
         {{"0100\r\n", "0100\r\n"}, {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"}}},
    };
    for (const Case& c : cases) {
        // A new car and a new interpreter for each case, so that no switch or cleared code reaches
        // the next one.
        ScenarioVehicle car;
        c.car(car);
        // Built after the car has been changed, because some settings, such as the echo quirk,
        // already count at power-up.
        Elm327Interpreter elm(car);
        test::InterpreterOutputText out;
        for (const Exchange& e : c.exchanges) {
            // The time can stand still, since no case in the table sets an answer delay: each
            // answer is complete when this call returns.
            elm.receive(e.request, 1.0, out);
            // take() also empties the collected text, so each comparison covers one exchange only.
            EXPECT_EQ(out.take(), e.output) << c.name << ", request " << e.request;
        }
    }
}

TEST(Elm327Interpreter, RequestsMayArriveInPiecesAndSeveralAtOnce) {
    Elm327Interpreter elm;
    test::InterpreterOutputText out;
    elm.receive("at", 0.0, out);
    elm.receive("i", 0.0, out);
    // Nothing is echoed or answered until the line end arrives.
    EXPECT_EQ(out.take(), "");
    // Ends the first request and brings a whole second one; they are answered in order, each with
    // its own prompt.
    elm.receive("\r\nati\r\n", 0.0, out);
    EXPECT_EQ(out.take(), "ati\r\nELM327 v1.5\r\n\r\n>ati\r\nELM327 v1.5\r\n\r\n>");
}

TEST(Elm327Interpreter, SlowAnswerComesWhenItsTimeHasCome) {
    ScenarioVehicle car;
    car.quirks.answerDelay = 16.0;
    Elm327Interpreter elm(car);
    test::InterpreterOutputText out;
    // The answer is due at 100 + 16 = 116. The echo does not wait for the car and goes out at
    // once.
    elm.receive("0100\r\n", 100.0, out);
    EXPECT_EQ(out.take(), "0100\r\n");
    // Just before the due time there is nothing yet, not even the search line, which comes
    // together with the answer.
    elm.advance(115.9, out);
    EXPECT_EQ(out.take(), "");
    elm.advance(116.0, out);
    EXPECT_EQ(out.take(), "SEARCHING...\r\n" + kMask00 + "\r\n>");
    // Once given, the answer is not repeated as time goes on.
    elm.advance(200.0, out);
    EXPECT_EQ(out.take(), "");
    // AT commands are the adapter's own: never slow.
    elm.receive("ati\r\n", 200.0, out);
    EXPECT_EQ(out.take(), "ati\r\nELM327 v1.5\r\n\r\n>");
}

TEST(Elm327Interpreter, InputWhileWaitingForTheCarStopsTheRequest) {
    ScenarioVehicle car;
    car.quirks.answerDelay = 16.0;
    Elm327Interpreter elm(car);
    test::InterpreterOutputText out;
    elm.receive("0100\r\n", 0.0, out);
    EXPECT_EQ(out.take(), "0100\r\n");
    // One time unit before the answer is due at 16. The new line only interrupts: it is neither
    // echoed nor carried out.
    elm.receive("0101\r\n", 15.0, out);  // lost in the interruption
    EXPECT_EQ(out.take(), "STOPPED\r\n\r\n>");
    // The time of the stopped answer has passed by now, and it must not turn up late.
    elm.advance(30.0, out);
    EXPECT_EQ(out.take(), "");
    elm.receive("ati\r\n", 30.0, out);
    EXPECT_EQ(out.take(), "ati\r\nELM327 v1.5\r\n\r\n>");
    // An answer already due goes out before the next request is taken. (The
    // bus was found by the stopped request.)
    elm.receive("010d\r\n", 40.0, out);
    // The answer was due at 56 and nobody called advance, so receive itself has to send it before
    // it echoes the new request.
    elm.receive("ati\r\n", 60.0, out);
    EXPECT_EQ(out.take(), "010d\r\n41 0D 00 \r\n\r\n>ati\r\nELM327 v1.5\r\n\r\n>");
}

TEST(Elm327Interpreter, PollGivesTheMode01ExchangeAndKeepsTheQuirks) {
    ScenarioVehicle car;
    car.ignition = Ignition::On;
    car.quirks.lowerCaseHex = true;
    Elm327Interpreter elm(car);
    test::InterpreterOutputText out;
    // Gives the same bytes as sending 010C, echo included. The quirk turns only the answer's hex
    // digits to lower case; the echo and SEARCHING... keep their capitals.
    elm.poll(0x0C, 1.0, out);
    EXPECT_EQ(out.take(), "010C\r\nSEARCHING...\r\n41 0c 00 00 \r\n\r\n>");
    elm.poll(0x0D, 1.0, out);
    EXPECT_EQ(out.take(), "010D\r\n41 0d 00 \r\n\r\n>");
    // A PID missing from the car's masks gets the ordinary NO DATA, just as a typed request would.
    elm.poll(0x3E, 1.0, out);
    EXPECT_EQ(out.take(), "013E\r\nNO DATA\r\n\r\n>");
}

TEST(Elm327Interpreter, ResetKeepsTheCarsClearedCodesButANewVehicleBringsThemBack) {
    ScenarioVehicle car;
    car.storedCodes = {0x0133};
    car.mil = true;
    Elm327Interpreter elm(car);
    test::InterpreterOutputText out;
    elm.receive("04\r\n", 0.0, out);
    elm.reset();  // the logger was unplugged: the car stays as it was
    // Asked of the interpreter's vehicle, because the local car still has its code and its lamp
    // on.
    EXPECT_TRUE(elm.vehicle().storedCodes().empty());
    EXPECT_FALSE(elm.vehicle().mil());
    // The local car was not changed by the clearing, so handing it over again starts from its
    // original code and lamp.
    elm.setVehicle(car);
    EXPECT_EQ(elm.vehicle().storedCodes().size(), 1u);
    EXPECT_TRUE(elm.vehicle().mil());
}

}  // namespace
}  // namespace kvx::sim
