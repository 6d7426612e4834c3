/*
 * Checks how a command line is turned into launch options. Each test hands a list of arguments to
 * parseLaunchOptions through one small helper, then reads the result: the ok flag, the error text,
 * the help flag and the options themselves. Most tests walk a table of cases, and no state passes
 * from one case to the next. Accepted input is checked by its option values, refused input by its
 * message.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

LaunchParse parse(std::vector<std::string_view> args) { return parseLaunchOptions(args); }

TEST(LaunchOptions, AcceptsTheSimulateForms) {
    struct Case {
        std::vector<std::string_view> args;
        bool simulate;
        std::string scenario;
    };
    // An empty scenario goes with both a bare --simulate and no --simulate at all, so only the
    // flag tells the two apart. In the row with two forms, the later bare one also clears the
    // a.json set before it.
    const Case cases[] = {
        {{}, false, ""},
        {{"--simulate"}, true, ""},
        {{"--simulate=city.json"}, true, "city.json"},
        {{"--simulate=/tmp/a b.json"}, true, "/tmp/a b.json"},
        {{"--simulate=a.json", "--simulate"}, true, ""},  // the last one counts
        // Qt's own options are left for QApplication, with their values.
        {{"-platform", "offscreen", "--simulate"}, true, ""},
        {{"-style=fusion", "-reverse", "--simulate=x.json"}, true, "x.json"},
        {{"--platform", "xcb"}, false, ""},
    };
    for (const Case& c : cases) {
        const LaunchParse p = parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.simulate, c.simulate);
        EXPECT_EQ(p.options.scenarioPath, c.scenario);
        EXPECT_FALSE(p.helpWanted);
    }
}

TEST(LaunchOptions, MeasurementsAnywhereAmongTheOthers) {
    EXPECT_FALSE(parse({"--simulate"}).options.measurements);
    const LaunchParse p = parse({"--simulate", "--measurements", "run.VNdat"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.measurements);
    EXPECT_TRUE(p.options.simulate);
    EXPECT_EQ(p.options.openPath, "run.VNdat");
    // One letter short of the real option: a prefix is not enough to match.
    EXPECT_FALSE(parse({"--measurement"}).ok);
}

// --obd-port names a standalone adapter for the run; a bad rate is refused
// with a word on it.
TEST(LaunchOptions, ObdPortWithAndWithoutItsRate) {
    const LaunchParse plain = parse({"--obd-port=/dev/rfcomm0", "--simulate"});
    ASSERT_TRUE(plain.ok) << plain.error;
    // A rate of 0 means that none was given. The extra parentheses keep the macro from splitting
    // its arguments at the comma inside the braces.
    EXPECT_EQ(plain.options.obdPort, (SerialAdapterChoice{"/dev/rfcomm0", 0}));
    EXPECT_TRUE(plain.options.simulate);
    const LaunchParse rated = parse({"--obd-port=/dev/ttyUSB0,115200"});
    ASSERT_TRUE(rated.ok) << rated.error;
    EXPECT_EQ(rated.options.obdPort, (SerialAdapterChoice{"/dev/ttyUSB0", 115200}));
    EXPECT_FALSE(parse({}).options.obdPort.has_value());
    for (const std::string_view bad : {"--obd-port=", "--obd-port=/dev/ttyUSB0,fast"}) {
        const LaunchParse p = parse({bad});
        EXPECT_FALSE(p.ok) << bad;
        EXPECT_NE(p.error.find("--obd-port"), std::string::npos) << p.error;
    }
    EXPECT_NE(launchUsage("kvx4100").find("--obd-port=PORT[,BAUD]"), std::string::npos);
}

TEST(LaunchOptions, RefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // The first two rows are one letter short and one letter long, so matching must be exact. An
    // equals sign with nothing after it is an error, not the bare form. In the last row a valid
    // option does not save the unknown one after it.
    const Case cases[] = {
        {{"--simulat"}, "unknown option '--simulat'"},
        {{"--simulatex"}, "unknown option '--simulatex'"},
        {{"--simulate="}, "--simulate= needs a scenario file name"},
        {{"-x"}, "unknown option '-x'"},
        {{"--simulate", "--verbose"}, "unknown option '--verbose'"},
    };
    for (const Case& c : cases) {
        const LaunchParse p = parse(c.args);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(LaunchOptions, TheFirstFileIsOpenedAndTheOthersRefused) {
    struct Case {
        std::vector<std::string_view> args;
        std::string open;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {{"run.VNdat"}, "run.VNdat", {}},
        {{"--simulate", "/data/a b.VNdat"}, "/data/a b.VNdat", {}},
        {{"-platform", "offscreen", "run.VNdat"}, "run.VNdat", {}},  // "offscreen" is Qt's, not a file
        {{"a.VNdat", "--simulate", "b.VNdat", "c.VNdat"}, "a.VNdat", {"b.VNdat", "c.VNdat"}},
    };
    for (const Case& c : cases) {
        const LaunchParse p = parse(c.args);
        // Surplus files do not fail the parse: with a, b and c given, a is opened, and b and c are
        // listed in their order.
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.openPath, c.open);
        EXPECT_EQ(p.options.refusedPaths, c.refused);
    }
}

TEST(LaunchOptions, HelpIsNoError) {
    const LaunchParse p = parse({"--help"});
    // A help request also leaves ok true, so a caller has to look at helpWanted as well.
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.helpWanted);
    EXPECT_NE(launchUsage("kvx4100").find("--simulate[=SCENARIO.json]"), std::string::npos);
}

}  // namespace
}  // namespace kvx
