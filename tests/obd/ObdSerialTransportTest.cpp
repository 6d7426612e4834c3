// The serial transport against a stand-in adapter on a real pseudo-terminal:
// the rate search, the chip's setup, and the faults of a port.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "obd/ObdSerialTransport.h"
#include "obd/SerialAdapterChoice.h"
#include "obd/SerialAdapterTexts.h"
#include "support/PtyElmAdapter.h"

namespace kvx::test {
namespace {

using Result = ObdSerialTransport::ConnectResult;

ObdSerialTransport::Options optionsFor(const PtyElmAdapter& adapter, std::uint32_t baud = 0) {
    ObdSerialTransport::Options options;
    options.port = adapter.path();
    options.baud = baud;
    return options;
}

// The search tries 38400 first and then the others in turn, and stops at the
// adapter's rate; the rates before it were misheard, not silent.
class RateSearch : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RateSearch, FindsTheAdapterAtItsRate) {
    PtyElmAdapter adapter({.baud = GetParam()});
    ASSERT_FALSE(adapter.path().empty());
    ObdSerialTransport transport;
    ASSERT_EQ(transport.connect(optionsFor(adapter)), Result::Connected) << transport.message();
    EXPECT_EQ(transport.baud(), GetParam());
    EXPECT_EQ(adapter.misheard() > 0, GetParam() != ObdSerialTransport::kSearchRates[0]);
    // ATI, then ATZ, ATE0, ATL0, ATS1, ATH1, ATSP0 at the found rate.
    EXPECT_EQ(adapter.requests(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Rates, RateSearch, ::testing::Values(38400u, 115200u, 500000u));

TEST(ObdSerialTransportTest, ChosenRateIsTheOnlyOneTried) {
    PtyElmAdapter adapter({.baud = 9600});
    ObdSerialTransport transport;
    ASSERT_EQ(transport.connect(optionsFor(adapter, 9600)), Result::Connected) << transport.message();
    EXPECT_EQ(transport.baud(), 9600u);
    EXPECT_EQ(adapter.misheard(), 0u);

    PtyElmAdapter other({.baud = 115200});
    ObdSerialTransport wrong;
    EXPECT_EQ(wrong.connect(optionsFor(other, 9600)), Result::NoAdapter);
    EXPECT_EQ(wrong.message(), serialtext::noAdapter(other.path()));
    EXPECT_FALSE(wrong.isOpen());
}

// A port where nothing answers and one where every rate gives garbage both end
// the search with the same message, and within the search's few time-outs.
TEST(ObdSerialTransportTest, SilentPortAndGarbageEndTheSearchWithNoAdapter) {
    PtyElmAdapter silent({.silent = true});
    PtyElmAdapter garbage({.baud = 19200});  // a rate the search never tries
    for (PtyElmAdapter* adapter : {&silent, &garbage}) {
        ObdSerialTransport transport;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(transport.connect(optionsFor(*adapter)), Result::NoAdapter);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(transport.message(), "Nem található ELM327 adapter a(z) " + adapter->path() + " porton.");
        EXPECT_FALSE(transport.isOpen());
    }
    EXPECT_EQ(garbage.misheard(), ObdSerialTransport::kSearchRates.size()) << "one ATI a rate";
}

// A port that does not open says why and names the port: held by another
// program (here a second transport), missing, or no terminal at all.
TEST(ObdSerialTransportTest, PortThatDoesNotOpenNamesThePortAndTheFix) {
    PtyElmAdapter adapter;
    ObdSerialTransport first;
    ASSERT_EQ(first.connect(optionsFor(adapter)), Result::Connected) << first.message();
    ObdSerialTransport second;
    EXPECT_EQ(second.connect(optionsFor(adapter)), Result::PortFailed);
    EXPECT_EQ(second.message(), serialtext::openFailed(SerialPort::OpenResult::Busy, adapter.path()));
    EXPECT_NE(second.message().find(adapter.path() + " port foglalt"), std::string::npos) << second.message();
    EXPECT_TRUE(first.isOpen());

    first.close();
    EXPECT_EQ(second.connect(optionsFor(adapter)), Result::Connected) << "the port is free again";

    ObdSerialTransport missing;
    EXPECT_EQ(missing.connect({.port = "/dev/ttyUSB-not-there"}), Result::PortFailed);
    EXPECT_EQ(missing.message(), serialtext::openFailed(SerialPort::OpenResult::NotFound, "/dev/ttyUSB-not-there"));
    ObdSerialTransport notTerminal;
    EXPECT_EQ(notTerminal.connect({.port = "/dev/null"}), Result::PortFailed);
    EXPECT_EQ(notTerminal.message(), "A(z) /dev/null nem soros port.");
}

// The fix for a port the user may not open is the dialout group, and the
// text says how; every refusal names its port.
TEST(ObdSerialTransportTest, OpenFailureTextsNameThePort) {
    using Open = SerialPort::OpenResult;
    const std::string denied = serialtext::openFailed(Open::NotPermitted, "/dev/ttyUSB0");
    EXPECT_NE(denied.find("/dev/ttyUSB0"), std::string::npos);
    EXPECT_NE(denied.find("usermod -aG dialout"), std::string::npos);
    for (const Open result : {Open::NotFound, Open::Busy, Open::NotPermitted, Open::NotSerial, Open::Failed})
        EXPECT_NE(serialtext::openFailed(result, "/dev/rfcomm0").find("/dev/rfcomm0"), std::string::npos);
}

TEST(SerialAdapterChoiceTest, PortAndRateOfTheOptionText) {
    struct Case {
        const char* text;
        std::optional<SerialAdapterChoice> choice;
    };
    const Case kCases[] = {
        {"/dev/ttyUSB0", SerialAdapterChoice{"/dev/ttyUSB0", 0}},
        {"/dev/rfcomm0,38400", SerialAdapterChoice{"/dev/rfcomm0", 38400}},
        {"/dev/pts/3,500000", SerialAdapterChoice{"/dev/pts/3", 500000}},
        {"", std::nullopt},
        {",38400", std::nullopt},
        {"/dev/ttyUSB0,", std::nullopt},
        {"/dev/ttyUSB0,12345", std::nullopt},
        {"/dev/ttyUSB0,38400x", std::nullopt},
        {"/dev/ttyUSB0,-9600", std::nullopt},
    };
    for (const Case& c : kCases) {
        std::string error;
        EXPECT_EQ(parseSerialAdapterChoice(c.text, &error), c.choice) << c.text;
        EXPECT_EQ(error.empty(), c.choice.has_value()) << c.text;
    }
}

}  // namespace
}  // namespace kvx::test
