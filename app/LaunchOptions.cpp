/*
 * Turns the command line into LaunchOptions in one pass from left to right. An argument is checked
 * against Qt's options first, then against the program's own, and one without a leading dash
 * counts as a file name. The first faulty argument ends the pass with an error text, so whatever
 * follows it is not looked at.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <array>

namespace kvx {

namespace {

// Qt's own command-line options, which QApplication takes for itself.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "style", "stylesheet", "session", "display", "geometry", "title", "name"};
// The array sizes must match their lists: a spare element would be an empty name, which a lone "-"
// would then match.
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                                      "qmljsdebugger"};

// How many arguments a Qt option at `arg` takes up (0 = not a Qt option).
std::size_t qtOptionLength(std::string_view arg) {
    if (!arg.starts_with('-')) return 0;
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const auto in = [name](const auto& list) { return std::find(list.begin(), list.end(), name) != list.end(); };
    // "-style fusion" takes up two arguments, "-style=fusion" only one, since the value is already
    // inside it.
    if (in(kQtOptionsWithValue)) return equals == std::string_view::npos ? 2 : 1;
    if (in(kQtFlags)) return 1;
    return 0;
}

}  // namespace

LaunchParse parseLaunchOptions(std::span<const std::string_view> args) {
    LaunchParse result;
    constexpr std::string_view kSimulate = "--simulate";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (const std::size_t qt = qtOptionLength(arg); qt != 0) {
            // The loop's own ++i steps over the option, so only a separate value is added here:
            // "-platform offscreen" at i = 0 moves i to 1, and the loop goes on at 2. If the value
            // is missing at the end, i just passes args.size() and the loop stops.
            i += qt - 1;  // left for QApplication
        } else if (arg == kSimulate) {
            result.options.simulate = true;
            // The last --simulate wins: a bare one after --simulate=a.json returns to the built-in
            // scenario.
            result.options.scenarioPath.clear();
        } else if (arg.starts_with(kSimulate) && arg[kSimulate.size()] == '=') {
            // The bare option was handled above, so a character after the prefix exists and could
            // be tested for '='.
            const std::string_view path = arg.substr(kSimulate.size() + 1);
            if (path.empty()) {
                result.ok = false;
                result.error = "--simulate= needs a scenario file name";
                return result;
            }
            result.options.simulate = true;
            result.options.scenarioPath = std::string(path);
        } else if (arg == "--measurements") {
            result.options.measurements = true;
        } else if (arg.starts_with("--obd-port=")) {
            std::string error;
            result.options.obdPort = parseSerialAdapterChoice(arg.substr(std::string_view("--obd-port=").size()), &error);
            if (!result.options.obdPort) {
                result.ok = false;
                result.error = error;
                return result;
            }
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a later bad argument can still set ok to false.
            result.helpWanted = true;
        } else if (arg.starts_with('-')) {
            result.ok = false;
            result.error = "unknown option '" + std::string(arg) + "'";
            return result;
        } else if (result.options.openPath.empty()) {
            result.options.openPath = std::string(arg);
        } else {
            result.options.refusedPaths.emplace_back(arg);
        }
    }
    return result;
}

std::string launchUsage(std::string_view program) {
    std::string text = "Usage: ";
    text += program;
    text +=
        " [--simulate[=SCENARIO.json]] [--measurements] [--obd-port=PORT[,BAUD]] [FILE.VNdat]\n"
        "  --simulate                run against the simulated logger\n"
        "  --simulate=SCENARIO.json  run against the simulated logger with the signals of a scenario file\n"
        "  --measurements            show the measurement panel with all eight rows\n"
        "  --obd-port=PORT[,BAUD]    OBD through a standalone ELM327 adapter on PORT (/dev/ttyUSB0, /dev/rfcomm0);\n"
        "                            without BAUD the rate is searched\n"
        "  --help                    show this text\n"
        "  FILE.VNdat                open this recording\n";
    return text;
}

}  // namespace kvx
