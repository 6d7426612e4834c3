/*
 * Drives the response parser line by line, as the interpreter would, and checks the model, the
 * code sink, the echo marker and the prompts afterwards. Most cases build a fresh rig, because the
 * parser carries state from line to line: the multi-line assembly, the bus in use, the last
 * request and what each unit reported. The order of lines within a case is therefore part of the
 * case. Further tests run the parser into a real trouble code list, and check the bus recognition
 * functions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "ObdParserFixture.h"
#include "dtc/TroubleCodeList.h"
#include "obd/InterpreterMessages.h"
#include "obd/ObdBus.h"
#include "obd/TroubleCodeForwarder.h"
#include "obd/ObdCatalogue.h"

namespace kvx {
namespace {

using test::ParserRig;

// Index of the catalogue items of a PID.
std::vector<std::size_t> itemsOf(std::uint8_t pid) {
    // All matching indices are collected, so a test covers every value of a PID that the catalogue
    // lists more than once.
    std::vector<std::size_t> out;
    const auto items = obdcatalogue::items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].pid == pid) out.push_back(i);
    }
    return out;
}

struct StatusCase {
    const char* line;
    const char* status;  // UTF-8
    // What the code sink hears: an answer of nothing, or a failed request.
    const char* codeSink = "";
};

// Every row of the interpreter's messages, each line as the interpreter sends it.
const StatusCase kMessageCases[] = {
    {"BUFFER FULL\r\n", "Hiba: BUFFER FULL", "failed"},
    {"BUS BUSY\r\n", "Hiba: BUS BUSY", "failed"},
    {"BUS ERROR\r\n", "Hiba: BUS ERROR", "failed"},
    {"CAN ERROR\r\n", "Hiba: CAN ERROR", "failed"},
    {"FB ERROR\r\n", "Hiba: FB ERROR", "failed"},
    {"DATA ERROR\r\n", "Hiba: DATA ERROR", "failed"},
    {"<DATA ERROR\r\n", "Hiba: <DATA ERROR", "failed"},
    {"NO DATA\r\n", "Hiba: Nincs adat", "no data"},
    {"<RX ERROR\r\n", "Hiba: <RX ERROR", "failed"},
    {"UNABLE TO CONNECT\r\n", "Hiba: Nem lehet csatlakozni.", "failed"},
    {"SEARCHING...\r\n", "Jármű keresése..."},
    {"BUS INIT: ...ERROR\r\n", "Inicializálási hiba.", "failed"},
    {"BUS INIT: ...OK\r\n", "Inicializálás sikeres."},
    {"BUS INIT: ERROR\r\n", "Inicializálási hiba.", "failed"},
    {"BUS INIT: OK\r\n", "Inicializálás sikeres."},
    {"ELM327 v1.5\r\n", "Interfész kész."},
    {"OBDII to RS232 Interpreter\r\n", "Interfész kész."},
    {"STOPPED\r\n", "Hiba: A kérés megszakadt (STOPPED)", "failed"},
    {"ACT ALERT\r\n", "Figyelem: Nincs aktivitás (ACT ALERT)"},
    {"LV RESET\r\n", "Hiba: Alacsony tápfeszültség (LV RESET)"},
    {"ERR94\r\n", "Hiba: CAN-hiba, újraindulás (ERR94)"},
    {"SAE J1850 PWM\r\n", "Protokoll: SAE J1850 PWM"},
    {"SAE J1850 VPW\r\n", "Protokoll: SAE J1850 VPW"},
    {"ISO 9141-2\r\n", "Protokoll: ISO 9141-2"},
    {"ISO 14230-4 (KWP 5BAUD)\r\n", "Protokoll: ISO 14230-4 (KWP 5BAUD)"},
    {"ISO 14230-4 (KWP FAST)\r\n", "Protokoll: ISO 14230-4 (KWP FAST)"},
    {"ISO 15765-4 (CAN 11/500)\r\n", "Protokoll: ISO 15765-4 (CAN 11/500)"},
    {"ISO 15765-4 (CAN 29/500)\r\n", "Protokoll: ISO 15765-4 (CAN 29/500)"},
    {"ISO 15765-4 (CAN 11/250)\r\n", "Protokoll: ISO 15765-4 (CAN 11/250)"},
    {"ISO 15765-4 (CAN 29/250)\r\n", "Protokoll: ISO 15765-4 (CAN 29/250)"},
    {"AUTO, SAE J1850 PWM\r\n", "Protokoll: AUTO, SAE J1850 PWM"},
    {"AUTO, SAE J1850 VPW\r\n", "Protokoll: AUTO, SAE J1850 VPW"},
    {"AUTO, ISO 9141-2\r\n", "Protokoll: AUTO, ISO 9141-2"},
    {"AUTO, ISO 14230-4 (KWP 5BAUD)\r\n", "Protokoll: AUTO, ISO 14230-4 (KWP 5BAUD)"},
    {"AUTO, ISO 14230-4 (KWP FAST)\r\n", "Protokoll: AUTO, ISO 14230-4 (KWP FAST)"},
    {"AUTO, ISO 15765-4 (CAN 11/500)\r\n", "Protokoll: AUTO, ISO 15765-4 (CAN 11/500)"},
    {"AUTO, ISO 15765-4 (CAN 29/500)\r\n", "Protokoll: AUTO, ISO 15765-4 (CAN 29/500)"},
    {"AUTO, ISO 15765-4 (CAN 11/250)\r\n", "Protokoll: AUTO, ISO 15765-4 (CAN 11/250)"},
    {"AUTO, ISO 15765-4 (CAN 29/250)\r\n", "Protokoll: AUTO, ISO 15765-4 (CAN 29/250)"},
    {"AUTO\r\n", "Protokoll: AUTO"},
    // Case is ignored; the longer message of a common start wins.
    {"elm327 v2.1\r\n", "Interfész kész."},
    {"searching...\r\n", "Jármű keresése..."},
    {"Auto, Iso 9141-2\r\n", "Protokoll: AUTO, ISO 9141-2"},
    // Fixed answers.
    {"?\r\n", "Ismeretlen parancs."},
    {"40 00\r\n", "Ismeretlen válasz."},
    {"4B 01\r\n", "Ismeretlen válasz."},  // no such service (0A answers with its codes)
    {"BUS INIT: ...\r\n", "Ismeretlen válasz."},
    {"\xff\xfe\r\n", "Ismeretlen válasz."},
    {"", "Ismeretlen válasz."},
};

TEST(ObdResponseParser, InterpreterMessagesSetTheirStatus) {
    for (const StatusCase& c : kMessageCases) {
        SCOPED_TRACE(c.line);
        ParserRig rig;
        // A known status is set first, so a line that leaves the status alone cannot pass as one
        // that set it.
        rig.model.setStatus("before");
        rig.parse(c.line);
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_TRUE(rig.prompts.shown().empty());
        EXPECT_TRUE(rig.codes.answers.empty());
        // Rows without a third member expect no message at all, not a blank one. Progress, banner
        // and protocol lines must not end a pending code request.
        EXPECT_EQ(rig.codes.messages, *c.codeSink ? std::vector<std::string>{c.codeSink} : std::vector<std::string>{});
    }
}

TEST(ObdResponseParser, TheMessageTableIsCoveredRowByRow) {
    // Each row's own prefix, as a line, picks that very row.
    for (const InterpreterMessage& message : interpreterMessages()) {
        // The result is compared by address, so a row hidden behind another that matches the same
        // line is found out. "AUTO, ISO 9141-2" must not be answered by the plain "AUTO" row, for
        // example.
        EXPECT_EQ(findInterpreterMessage(std::string(message.prefix) + "\r\n"), &message) << message.prefix;
    }
    // The fixed number makes a row added to or removed from the table show up here, as a reminder
    // to adjust the cases above.
    EXPECT_EQ(interpreterMessages().size(), 43u);
}

// Serial errors take a different way out than the other messages: they go to the prompts and leave
// the status text as it was. The box shows the name in upper case even if the line came in lower
// case, so "ferr" gives "OBD Msg: FERR" with its line end.
TEST(ObdResponseParser, SerialErrorsShowABoxAndKeepTheStatus) {
    for (const char* name : {"FERR", "PERR", "OERR", "ferr"}) {
        SCOPED_TRACE(name);
        ParserRig rig;
        rig.model.setStatus("before");
        rig.parse(std::string(name) + "\r\n");
        EXPECT_EQ(rig.status(), "before");
        const auto shown = rig.prompts.shown();
        ASSERT_EQ(shown.size(), 1u);
        std::string upper = name;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char can hold.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(shown[0].text, "OBD Msg: " + upper + "\r\n");
        EXPECT_EQ(shown[0].icon, MessageIcon::None);
        EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    }
}

TEST(ObdResponseParser, StatusStaysCp1250UntilShown) {
    ParserRig rig;
    rig.parse("SEARCHING...\r\n");
    // The model holds one byte per letter here: E1, FB and E9 are the accented letters in CP1250.
    // Converting to UTF-8 is left to whoever shows the text, so comparing the raw status with a
    // UTF-8 literal would fail.
    EXPECT_EQ(rig.model.statusText(), "J\xe1rm\xfb keres\xe9se...");
    EXPECT_EQ(cp1250ToUtf8(rig.model.statusText()), "Jármű keresése...");
    rig.parse("ELM327 v1.5\r\n");
    EXPECT_EQ(rig.model.statusText(), "Interf\xe9sz k\xe9sz.");
}

TEST(ObdResponseParser, LinesThatChangeNothing) {
    // Empty lines, echoes, OK and the answers that are not evaluated.
    for (const char* line : {"\r\n", "\r\n\r\n", "OK\r\n", "ok\r\n", "01 0C\r\n", "atsp0\r\n", "ATPC\r\n", "03\r\n",
                             "07\r\n", "44\r\n", "42 00\r\n", "45 00\r\n", "46 00\r\n", "48 00\r\n", "49 02 01\r\n",
                             "41 0C 1A F8\r\n", "41 05 7B\r\n"}) {
        SCOPED_TRACE(line);
        ParserRig rig;
        rig.model.setStatus("before");
        // Setting the status may itself be reported, so the record is emptied to leave only what
        // the line causes.
        rig.listener.events.clear();
        rig.parse(line);
        EXPECT_EQ(rig.status(), "before");
        EXPECT_TRUE(rig.listener.events.empty());
        EXPECT_TRUE(rig.codes.answers.empty());
    }
}

TEST(ObdResponseParser, EveryLineIsOfferedForEchoFirst) {
    ParserRig rig;
    for (const char* line : {"0101\r\n", "\r\n", "41 01 00 00 00 00\r\n", "STOPPED\r\n", "1: 01 35\r\n"}) rig.parse(line);
    // The lines arrive unchanged, line ends included, and even an empty line or a segment is
    // offered. The marker therefore sees the raw line, before segments are joined or prefixes are
    // removed.
    EXPECT_EQ(rig.echo.offered,
              (std::vector<std::string>{"0101\r\n", "\r\n", "41 01 00 00 00 00\r\n", "STOPPED\r\n", "1: 01 35\r\n"}));
}

TEST(ObdResponseParser, SearchingThenSupportedPidsConnects) {
    ParserRig rig;
    rig.parse("SEARCHING...\r\n");
    EXPECT_EQ(rig.status(), "Jármű keresése...");
    rig.parse("41 00 BE 3E B8 11\r\n");
    EXPECT_EQ(rig.status(), "Csatlakoztatva");
    EXPECT_TRUE(rig.model.connected());

    // The mask is read from its highest bit: PID p of 01 to 20 has bit 32 - p. BE is 1011 1110 and
    // gives 01 and 03 to 07, 3E gives 0B to 0F, B8 gives 11 and 13 to 15, and 11 gives 1C and 20.
    const std::vector<int> enabledPids = {0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0D,
                                          0x0E, 0x0F, 0x11, 0x13, 0x14, 0x15, 0x1C};
    const auto items = obdcatalogue::items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // This answer speaks only for PIDs 01 to 20, so items above that stay disabled until the
        // next mask arrives.
        if (items[i].pid > 0x20) {
            EXPECT_FALSE(rig.model.itemEnabled(i)) << i;
            continue;
        }
        const bool expected = std::find(enabledPids.begin(), enabledPids.end(), items[i].pid) != enabledPids.end();
        EXPECT_EQ(rig.model.itemEnabled(i), expected) << "PID " << std::hex << int(items[i].pid);
    }
    // Bit 0 (PID 20) set: PIDs 21-40 are asked for, before the panel turns connected.
    const auto& e = rig.listener.events;
    const auto more = std::find(e.begin(), e.end(), "more PIDs");
    ASSERT_NE(more, e.end());
    EXPECT_EQ(rig.listener.count("more PIDs"), 1);
    // The search starts at the request for more PIDs, so it succeeds only if a controls event
    // comes after that request.
    EXPECT_NE(std::find(more, e.end(), "controls"), e.end());
    EXPECT_EQ(rig.listener.count("data block cleared"), 0);
}

TEST(ObdResponseParser, SupportedPidMasksInEitherCase) {
    ParserRig upper;
    ParserRig lower;
    upper.parse("41 00 BE 3E B8 11\r\n");
    lower.parse("41 00 be 3e b8 11\r\n");
    // The two models are compared item by item, so lower-case digits have to give the same mask as
    // upper-case ones, including the last bit that asks for more PIDs.
    for (std::size_t i = 0; i < ObdInterfaceModel::kItems; ++i) EXPECT_EQ(upper.model.itemEnabled(i), lower.model.itemEnabled(i));
    EXPECT_EQ(lower.listener.count("more PIDs"), 1);
}

TEST(ObdResponseParser, WithoutBitZeroNoMorePidsAreAsked) {
    ParserRig rig;
    // Only the top bit is set, which is PID 01. The answer still counts as a connection: being
    // connected depends on the mask having arrived, not on there being a further one.
    rig.parse("41 00 80 00 00 00\r\n");
    EXPECT_EQ(rig.listener.count("more PIDs"), 0);
    EXPECT_TRUE(rig.model.connected());
    for (std::size_t i : itemsOf(0x01)) EXPECT_TRUE(rig.model.itemEnabled(i));
    for (std::size_t i : itemsOf(0x03)) EXPECT_FALSE(rig.model.itemEnabled(i));
}

TEST(ObdResponseParser, SupportedPids21To40) {
    ParserRig rig;
    // Only bit 0 is set, which stands for PID 20. No item from 01 to 1F is enabled by it, and the
    // second mask is what the rest of the test looks at.
    rig.parse("41 00 00 00 00 01\r\n");
    rig.model.setStatus("before");
    // PID 21 is the most significant bit; 24 and 34 are bits 28 and 12; 3B is bit 5.
    rig.parse("41 20 90 00 10 20\r\n");
    EXPECT_EQ(rig.status(), "before");
    for (std::size_t i : itemsOf(0x21)) EXPECT_TRUE(rig.model.itemEnabled(i));
    for (std::size_t i : itemsOf(0x24)) EXPECT_TRUE(rig.model.itemEnabled(i));
    for (std::size_t i : itemsOf(0x34)) EXPECT_TRUE(rig.model.itemEnabled(i));
    for (std::size_t i : itemsOf(0x3B)) EXPECT_TRUE(rig.model.itemEnabled(i));
    // These are mostly neighbours of the set bits, so a mask shifted by one place would enable one
    // of them.
    for (std::uint8_t pid : {0x22, 0x23, 0x25, 0x2B, 0x35, 0x3A}) {
        for (std::size_t i : itemsOf(pid)) EXPECT_FALSE(rig.model.itemEnabled(i)) << int(pid);
    }
    EXPECT_TRUE(rig.model.controls().applyDataBlock);
    EXPECT_TRUE(rig.model.controls().clearDataBlock);
}

struct MilCase {
    const char* line;
    bool mil;
};

// Only the top bit of the first data byte counts: 83 is 1000 0011 and lights the lamp, 03 is 0000
// 0011 and does not. The shortened lines show how missing digits are filled: a lone 8 is read as
// 80, and no digits as 00.
TEST(ObdResponseParser, MilFollowsBitSevenOfA) {
    const MilCase cases[] = {
        {"41 01 83 07 65 04\r\n", true}, {"41 01 03 07 65 04\r\n", false}, {"41 01 FF\r\n", true},
        {"41 01 8\r\n", true},  // a lone digit is the high nibble
        {"41 01\r\n", false},   // no data byte reads as 0
    };
    for (const MilCase& c : cases) {
        ParserRig rig;
        // The lamp starts in the opposite state, so a line that is ignored fails the case.
        rig.model.setMil(!c.mil);
        rig.parse(c.line);
        EXPECT_EQ(rig.model.mil(), c.mil) << c.line;
    }
}

TEST(ObdResponseParser, ElmResetReturnsToNotConnectedAndClearsTheDataBlock) {
    ParserRig rig;
    rig.parse("41 00 BE 3E B8 11\r\n");
    rig.model.setItemChecked(0, true);
    rig.model.setItemChecked(18, true);
    rig.model.applyCheckMarks();
    // Checked items fill the data block from its start in catalogue order: item 0 takes the first
    // place and item 18, which is PID 0C, the second. The assertion makes sure there is something
    // to clear later.
    ASSERT_EQ(rig.model.dataBlock()[1].pid, 0x0C);
    // Connecting and applying have reported events of their own, so only those caused by the
    // banner are counted below.
    rig.listener.events.clear();

    rig.parse("elm327 v1.4b\r\n");
    EXPECT_FALSE(rig.model.connected());
    EXPECT_EQ(rig.status(), "Interfész kész.");
    for (std::size_t i = 0; i < ObdInterfaceModel::kItems; ++i) {
        EXPECT_FALSE(rig.model.itemEnabled(i));
        EXPECT_FALSE(rig.model.itemChecked(i));
    }
    // The cleared block equals a default one, so no entry of the earlier selection may survive the
    // reset. The listener hears of the clearing once, not once per entry.
    EXPECT_EQ(rig.model.dataBlock(), ObdInterfaceModel::DataBlock{});
    EXPECT_EQ(rig.listener.count("data block cleared"), 1);
    EXPECT_TRUE(rig.model.controls().connect);
    EXPECT_FALSE(rig.model.controls().disconnect);
}

TEST(ObdResponseParser, TroubleCodeLinesGoToTheCollector) {
    ParserRig rig;
    rig.parse("43 01 33 02 44 00 00 \r\n");
    rig.parse("47 01 35 00 00 00 00 \r\n");
    ASSERT_EQ(rig.codes.answers.size(), 2u);
    // A single line is passed on whole, with its trailing space and line end, unlike a joined
    // answer, which has no line end.
    EXPECT_EQ(rig.codes.answers[0].text, "43 01 33 02 44 00 00 \r\n");
    EXPECT_FALSE(rig.codes.answers[0].headerSeen);
    EXPECT_EQ(rig.codes.answers[1].text, "47 01 35 00 00 00 00 \r\n");
}

// The count line is hexadecimal and counts bytes, each taking three characters in the buffer. For
// 008 that makes 24: the first segment brings 18, the second is cut after "01 35 ", and its
// padding zeros never reach the sink. Nothing is handed on before the count is reached.
TEST(ObdResponseParser, MultiLineAnswerIsJoinedAndHandledOnce) {
    ParserRig rig;
    rig.parse("03\r\n");
    rig.parse("008 \r\n");
    EXPECT_TRUE(rig.parser.assembly().headerSeen());
    EXPECT_EQ(rig.parser.assembly().expectedCount(), 8);
    rig.parse("0: 43 03 01 33 02 44 \r\n");
    EXPECT_TRUE(rig.codes.answers.empty());  // 6 of 8 bytes
    EXPECT_EQ(rig.parser.assembly().text(), "43 03 01 33 02 44 ");
    rig.parse("1: 01 35 00 00 \r\n");
    ASSERT_EQ(rig.codes.answers.size(), 1u);
    EXPECT_EQ(rig.codes.answers[0].text, "43 03 01 33 02 44 01 35 ");
    EXPECT_TRUE(rig.codes.answers[0].headerSeen);
    EXPECT_FALSE(rig.parser.assembly().headerSeen());  // used up by the collector
}

TEST(ObdResponseParser, MultiLineSupportedPidsAnswer) {
    ParserRig rig;
    rig.parse("006 \r\n");
    rig.parse("0: 41 00 BE 3E \r\n");
    // Four of the six bytes have arrived, and half a mask must not enable items or report a
    // connection.
    EXPECT_FALSE(rig.model.connected());
    rig.parse("1: B8 11 \r\n");
    EXPECT_TRUE(rig.model.connected());
    EXPECT_EQ(rig.status(), "Csatlakoztatva");
    // The joined text stays in the buffer after it has been handled.
    EXPECT_EQ(rig.parser.assembly().text(), "41 00 BE 3E B8 11 ");
}

// The digit only marks a line as a segment: an answer may begin with A or F here and is still
// complete after its two bytes. G is no hex digit, so that line is taken as an ordinary one and is
// not recognised.
TEST(ObdResponseParser, SegmentPrefixesAreTheSixteenHexDigits) {
    for (const char* prefix : {"0: ", "9: ", "A: ", "F: ", "a: ", "f: "}) {
        ParserRig rig;
        rig.parse("002 \r\n");
        rig.parse(std::string(prefix) + "47 00 \r\n");
        EXPECT_EQ(rig.codes.answers.size(), 1u) << prefix;
    }
    ParserRig rig;
    rig.parse("002 \r\n");
    rig.parse("G: 47 00 \r\n");
    EXPECT_TRUE(rig.codes.answers.empty());
    EXPECT_EQ(rig.status(), "Ismeretlen válasz.");
}

// The count line heads a multi-line answer with or without its trailing space;
// the echo of a four-digit request is a request, never a count.
TEST(ObdResponseParser, CountLineAndFourDigitEchoes) {
    struct Case {
        const char* line;
        bool header;
        int count;
    };
    // Three hex digits make a count, so 00C is 12 and ABC is 2748. Two or four digits do not, and
    // neither does 00G. Without this limit the echo of "0101" would open a multi-line answer.
    const Case cases[] = {
        {"008 \r\n", true, 8},    {"008\r\n", true, 8},       {"00C\r", true, 12},  {"014 \n", true, 20},
        {"abc \r\n", true, 0xABC}, {"008 \r\n\r", true, 8},   {"0101\r\n", false, 0}, {"0100\r\n", false, 0},
        {"01FF\r\n", false, 0},   {"00G \r\n", false, 0},     {"08\r\n", false, 0},   {"0008\r\n", false, 0},
    };
    for (const Case& c : cases) {
        ParserRig rig;
        rig.parse(c.line);
        EXPECT_EQ(rig.parser.assembly().headerSeen(), c.header) << c.line;
        if (c.header) {
            EXPECT_EQ(rig.parser.assembly().expectedCount(), c.count) << c.line;
        }
    }
}

// A new request ends the wait for segments, so a count left over from an earlier answer cannot be
// applied to the next one. An OK or a single live value is no request, and the flag outlasts both.
TEST(ObdResponseParser, HeaderFlagIsClearedByEchoesOfOtherRequests) {
    for (const char* line : {"01 0C\r\n", "02 00\r\n", "09 02\r\n", "atz\r\n"}) {
        ParserRig rig;
        rig.parse("008 \r\n");
        rig.parse(line);
        EXPECT_FALSE(rig.parser.assembly().headerSeen()) << line;
    }
    ParserRig rig;
    rig.parse("008 \r\n");
    rig.parse("OK\r\n");
    rig.parse("41 0C 00 00\r\n");
    EXPECT_TRUE(rig.parser.assembly().headerSeen());
}

// The buffer and its count outlive a completed answer, which is why a late segment repeats the old
// text instead of adding to it. Room is worked out from the count: 002 allows 6 characters,
// exactly "43 00 ".
TEST(ObdResponseParser, SegmentWithoutHeaderAndOverlongSegments) {
    ParserRig rig;
    // No header yet: the count is 0, so the (empty) buffer is complete and
    // stands for the line: nothing is recognised.
    rig.parse("0: 43 01 33\r\n");
    EXPECT_TRUE(rig.codes.answers.empty());
    EXPECT_EQ(rig.status(), "Ismeretlen válasz.");
    // A segment longer than needed is cut at 3 x count characters.
    rig.parse("002 \r\n");
    rig.parse("0: 43 00 11 22 33 44 55\r\n");
    ASSERT_EQ(rig.codes.answers.size(), 1u);
    EXPECT_EQ(rig.codes.answers[0].text, "43 00 ");
    // Another segment against the complete buffer hands the same text again.
    rig.parse("1: 99 99\r\n");
    ASSERT_EQ(rig.codes.answers.size(), 2u);
    EXPECT_EQ(rig.codes.answers[1].text, "43 00 ");
}

TEST(ObdResponseParser, LongestHeaderFitsTheBuffer) {
    ParserRig rig;
    rig.parse("0FF \r\n");
    // The digits have no spaces between them, so the cut is seen to work by characters and not by
    // bytes: 0FF is 255, and 3 x 255 = 765 of the 2003 characters are kept.
    const std::string segment = "0: 43 " + std::string(2000, '7') + "\r\n";
    rig.parse(segment);
    ASSERT_EQ(rig.codes.answers.size(), 1u);
    EXPECT_EQ(rig.codes.answers[0].text.size(), 3u * 255u);
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// What the interpreter said before a trouble-code line decides how the line is
// read: on CAN the byte after the service byte is the code count, elsewhere a
// line holds three codes.
TEST(ObdResponseParser, TroubleCodeLineIsReadByTheBusTheInterpreterUses) {
    // The lines in `before` set what the parser knows of the bus, and `answer` is then read by it.
    // On CAN "43 01 01 33" is one code, 0133. On another bus "43 01 01 01 33 00 00" starts with a
    // code straight away, giving 0101 and 0133, and the zero pair is padding. The top two bits of
    // a code choose its letter: C1 00 begins with 11 and becomes U0100.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        const char* answer;
        ObdBus bus;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"nothing known, three-code line", {}, "43 01 33 02 44 00 00 \r\n", ObdBus::Unknown, {"P0133", "P0244"}},
        {"atdpn A6, one code", {"atdpn\r\n", "A6\r\n"}, "43 01 01 33 \r\n", ObdBus::Can, {"P0133"}},
        {"atdpn 7, two codes", {"atdpn\r\n", "7\r\n"}, "47 02 01 71 C1 00 \r\n", ObdBus::Can, {"P0171", "U0100"}},
        {"atdpn lower case, no codes", {"a8\r\n"}, "43 00 \r\n", ObdBus::Can, {}},
        {"atdpn A3, three-code line", {"atdpn\r\n", "A3\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Other, {"P0133"}},
        {"atdpn 5, two codes", {"5\r\n"}, "43 01 01 01 33 00 00 \r\n", ObdBus::Other, {"P0101", "P0133"}},
        {"atsp6 echo", {"atsp6\r\n"}, "43 01 01 33 \r\n", ObdBus::Can, {"P0133"}},
        {"ATSP A6 echo: still searching", {"ATSP A6\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Unknown, {"P0133"}},
        {"atsp3 after CAN", {"A6\r\n", "atsp3\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Other, {"P0133"}},
        {"atdp names CAN", {"atdp\r\n", "AUTO, ISO 15765-4 (CAN 29/250)\r\n"}, "43 01 01 33 \r\n", ObdBus::Can, {"P0133"}},
        {"atdp names ISO 9141", {"ISO 9141-2\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Other, {"P0133"}},
        {"atdp AUTO: not searched", {"A6\r\n", "AUTO\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Unknown, {"P0133"}},
        {"atz forgets", {"A6\r\n", "atz\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Unknown, {"P0133"}},
        {"banner forgets", {"A6\r\n", "ELM327 v1.5\r\n"}, "43 01 33 00 00 00 00 \r\n", ObdBus::Unknown, {"P0133"}},
        {"disconnecting keeps it", {"A6\r\n", "atpc\r\n", "OK\r\n"}, "43 01 01 33 \r\n", ObdBus::Can, {"P0133"}},
        // A joined multi-line answer has its count first on every bus.
        {"multi-line on CAN", {"A6\r\n", "03\r\n", "008 \r\n", "0: 43 03 01 33 02 44 \r\n"}, "1: 01 35 00 00 \r\n",
         ObdBus::Can, {"P0133", "P0244", "P0135"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObdInterfaceModel model;
        TroubleCodeList list;
        TroubleCodeForwarder forwarder(list);
        ScriptedPrompts prompts;
        // No echo marker is given, so the parser has to recognise the requests among the lines by
        // their form alone.
        ObdResponseParser parser(model, forwarder, prompts);
        list.open();
        for (const std::string& line : c.before) parser.parseLine(line);
        // Taken after the preparing lines, since names and banners do set a status, and before the
        // code answer, which must not change it.
        const std::string status(model.statusText());
        parser.parseLine(c.answer);
        EXPECT_EQ(model.bus(), c.bus);
        std::vector<std::string> codes;
        for (const TroubleCodeRow& row : list.rows()) codes.emplace_back(row.code.view());
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(std::string(model.statusText()), status) << "a protocol number is no status";
        // A bare "A6" or "7" must have been understood as a protocol number and not reported as an
        // unknown answer.
        EXPECT_NE(cp1250ToUtf8(model.statusText()), "Ismeretlen válasz.");
    }
}

TEST(ObdBus, ProtocolNumbersSelectionsAndNames) {
    struct Case {
        const char* line;
        // Empty means the line is not of that kind at all, while Unknown means it is, but settles
        // no bus. "A0" is a protocol number with nothing found yet, so it gives Unknown, and "D"
        // is no protocol number, so it gives nothing.
        std::optional<ObdBus> number, selection, name;
    };
    const auto U = ObdBus::Unknown, C = ObdBus::Can, O = ObdBus::Other;
    const std::optional<ObdBus> none;
    // A leading A marks automatic search and is skipped in a number answer, so "A6" and "6" agree.
    // In a selection it makes the bus Unknown, because the search may end elsewhere. "41" must
    // stay unclaimed, being the start of a service answer, and "AUTOMATIC" shows that a name has
    // to match beyond its first letters.
    const Case cases[] = {
        {"A6\r\n", C, none, none},     {"6\r\n", C, none, none},       {"A1\r", O, none, none},
        {"C\r\n", C, none, none},      {"0\r\n", U, none, none},       {"A6 7\r\n", none, none, none},
        {"A0\r\n", U, none, none},      {"AC\r\n", C, none, none},      {"D\r\n", none, none, none},
        {"41\r\n", none, none, none},  {"AB\r\n", C, none, none},      {"\r\n", none, none, none},
        {"atsp0\r\n", none, U, none},  {"atsp 9\r\n", none, C, none},  {"ATTP5\r\n", none, O, none},
        {"atspa3\r\n", none, U, none}, {"atsp\r\n", none, none, none}, {"atspx\r\n", none, none, none},
        {"atsp66\r\n", none, none, none},
        {"AUTO\r\n", none, none, U},   {"AUTO, SAE J1850 PWM\r\n", none, none, O},
        {"ISO 14230-4 (KWP FAST)\r\n", none, none, O}, {"ISO 15765-4 (CAN 11/500)\r\n", none, none, C},
        {"AUTOMATIC\r\n", none, none, none},           {"NO DATA\r\n", none, none, none},
    };
    for (const Case& c : cases) {
        // Each line goes through all three functions, so a line of one kind is also shown not to
        // be claimed by the others.
        EXPECT_EQ(obdbus::ofProtocolNumberAnswer(c.line), c.number) << c.line;
        EXPECT_EQ(obdbus::ofProtocolSelection(c.line), c.selection) << c.line;
        EXPECT_EQ(obdbus::ofProtocolName(c.line), c.name) << c.line;
    }
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// The command buffer's side: the line is the echo of `request` by comparison.
struct ComparingEcho final : ObdEchoMarker {
    std::string request;
    // The comparison ignores spaces and case: "0100" is the echo of "01 00", and "ATDPN" that of
    // "atdpn".
    bool markEcho(std::string_view line) override { return isObdEchoOf(line, request); }
};

// An echo is known by the request that was sent, never taken for an answer,
// and an answer is never taken for an echo, in any format.
TEST(ObdResponseParser, EchoIsKnownByTheRequestSent) {
    struct Case {
        const char* request;
        std::vector<std::string> lines;
        bool connected;
        std::string status;
    };
    const Case cases[] = {
        {"0100\r\n", {"0100\r\n", "41 00 BE 3E B8 11\r\n"}, true, "Csatlakoztatva"},
        {"01 00\r\n", {"0100\r\n", "4100BE3EB811\r\n"}, true, "Csatlakoztatva"},  // spaces ignored
        {"0100\r\n", {"41 00 BE 3E B8 11\r\n"}, true, "Csatlakoztatva"},  // echo off
        {"0100\r\n", {"0100\r\n", "7E8 06 41 00 BE 3E B8 11\r\n"}, true, "Csatlakoztatva"},
        {"atdpn\r\n", {"ATDPN\r\n", "A0\r\n"}, false, "before"},  // automatic, nothing found yet
        {"atdpn\r\n", {"0\r\n"}, false, "before"},
        {"ati\r\n", {"ati\r\n", "ELM327 v1.5\r\n"}, false, "Interfész kész."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        ObdInterfaceModel model;
        test::RecordingCodes codes;
        ScriptedPrompts prompts;
        ComparingEcho echo;
        // The request stays set for the whole case, so the answer is compared with it as well and
        // must not be taken for a second echo. This also covers an interpreter with its echo
        // switched off, where the answer is the first line.
        echo.request = c.request;
        ObdResponseParser parser(model, codes, prompts, &echo);
        model.setStatus("before");
        for (const std::string& line : c.lines) parser.parseLine(line);
        EXPECT_EQ(model.connected(), c.connected);
        EXPECT_EQ(cp1250ToUtf8(model.statusText()), c.status);
    }
}

// A clone's name for itself is its banner after a reset, but the answer to "at@1" on every chip.
TEST(ObdResponseParser, CloneBannerIsAResetUnlessItAnswersAtOne) {
    for (const bool askedAtOne : {false, true}) {
        SCOPED_TRACE(askedAtOne ? "after at@1" : "alone");
        test::ParserRig rig;
        // The connection is set by hand, so a reset becomes visible as its loss.
        rig.model.setConnected(true);
        rig.model.setStatus("before");
        // The parser remembers this request, and the same text that follows is then an answer that
        // changes neither the connection nor the status.
        if (askedAtOne) rig.parse("at@1\r\n");
        rig.parse("OBDII to RS232 Interpreter\r\n");
        EXPECT_EQ(rig.model.connected(), askedAtOne);
        EXPECT_EQ(rig.status(), askedAtOne ? "before" : "Interfész kész.");
    }
}

// Two units without headers: their lines of one answer add up; the next
// answer (after the empty line) stands on its own.
TEST(ObdResponseParser, AnswersOfUnitsWithoutHeadersAddUpWithinOneAnswer) {
    // Within one answer the lamp is on if any line reports it: 83 followed by 00 leaves it on,
    // although the last line alone would put it out. The empty line closes the answer, so the next
    // 00 starts afresh and turns it off.
    test::ParserRig rig;
    rig.parse("41 01 83 07 65 04\r\n");
    rig.parse("41 01 00 07 65 04\r\n");
    EXPECT_TRUE(rig.model.mil());
    rig.parse("\r\n");
    rig.parse("41 01 00 07 65 04\r\n");
    EXPECT_FALSE(rig.model.mil());
    // By header: each unit keeps its own MIL.
    rig.parse("7E8 06 41 01 83 07 65 04\r\n");
    rig.parse("7E9 06 41 01 00 07 65 04\r\n");
    rig.parse("\r\n");
    rig.parse("7E9 06 41 01 00 07 65 04\r\n");
    // Unit 7E8 last reported 83 and has not spoken since, so the 00 from 7E9 replaces only its own
    // earlier report and the lamp stays on.
    EXPECT_TRUE(rig.model.mil());
}

}  // namespace
}  // namespace kvx

namespace kvx::test {
namespace {

TEST(ObdResponseParser, CodeAnswersOfEveryServiceNameTheirUnit) {
    struct Case {
        std::vector<std::string_view> lines;
        std::string_view text;
        // Compared with headerSeen, which the sink gets as true whenever a code count follows the
        // service byte, even if no separate count line came. Without headers, the four bytes of
        // "4A 01 01 33" are read with a count, and the seven-byte line as three codes.
        bool countFirst;
        std::uint32_t ecu;
    };
    const Case cases[] = {
        {{"7E8 04 43 01 01 33 \r\n"}, "43 01 01 33 \r\n", true, 0x7E8},
        {{"7E9 04 47 01 07 00 \r\n"}, "47 01 07 00 \r\n", true, 0x7E9},
        {{"7E8 06 4A 02 01 33 02 44 \r\n"}, "4A 02 01 33 02 44 \r\n", true, 0x7E8},
        {{"7E8064A0201330244\r\n"}, "4A 02 01 33 02 44 \r\n", true, 0x7E8},
        {{"18 DA F1 10 04 43 01 01 33 \r\n"}, "43 01 01 33 \r\n", true, 0x18DAF110},
        {{"7E9 10 08 43 03 01 33 02 44 \r\n", "7E9 21 01 35 00 00 00 00 00 \r\n"}, "43 03 01 33 02 44 01 35 ", true, 0x7E9},
        // Without headers the unit is unknown.
        {{"4A 01 01 33 \r\n"}, "4A 01 01 33 \r\n", true, 0},
        {{"4A 01 33 00 00 00 00 \r\n"}, "4A 01 33 00 00 00 00 \r\n", false, 0},
        {{"008 \r\n", "0: 4A 03 01 33 02 44 \r\n", "1: 01 35 00 00 \r\n"}, "4A 03 01 33 02 44 01 35 ", true, 0},
        // ISO 9141-2 with its header and checksum: the source address.
        {{"48 6B 10 4A 01 33 00 00 00 00 41 \r\n"}, "4A 01 33 00 00 00 00 \r\n", false, 0x10},
        {{"48 6B 11 43 07 00 00 00 00 00 0E \r\n"}, "43 07 00 00 00 00 00 \r\n", false, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines.front()));
        ParserRig rig;
        for (std::string_view line : c.lines) rig.parse(line);
        // Several lines may make up one answer, so the sink must hear exactly one, and the checks
        // below need it to exist.
        ASSERT_EQ(rig.codes.answers.size(), 1u);
        EXPECT_EQ(rig.codes.answers[0].text, c.text);
        EXPECT_EQ(rig.codes.answers[0].headerSeen, c.countFirst);
        EXPECT_EQ(rig.codes.answers[0].ecu, c.ecu);
        EXPECT_EQ(rig.status(), "") << "a code answer sets no status";
    }
}

}  // namespace
}  // namespace kvx::test
