#include "app/LaunchOptions.h"

namespace kvx {

LaunchParse parseLaunchOptions(std::span<const std::string_view> args) {
    LaunchParse result;
    constexpr std::string_view kSimulate = "--simulate";
    for (std::string_view arg : args) {
        if (arg == kSimulate) {
            result.options.simulate = true;
            result.options.scenarioPath.clear();
        } else if (arg.starts_with(kSimulate) && arg[kSimulate.size()] == '=') {
            const std::string_view path = arg.substr(kSimulate.size() + 1);
            if (path.empty()) {
                result.ok = false;
                result.error = "--simulate= needs a scenario file name";
                return result;
            }
            result.options.simulate = true;
            result.options.scenarioPath = std::string(path);
        } else if (arg == "--help" || arg == "-h") {
            result.helpWanted = true;
        } else {
            result.ok = false;
            result.error = arg.starts_with('-') ? "unknown option '" + std::string(arg) + "'"
                                                : "unexpected argument '" + std::string(arg) + "'";
            return result;
        }
    }
    return result;
}

std::string launchUsage(std::string_view program) {
    std::string text = "Usage: ";
    text += program;
    text +=
        " [--simulate[=SCENARIO.json]]\n"
        "  --simulate                run against the simulated logger\n"
        "  --simulate=SCENARIO.json  run against the simulated logger with the signals of a scenario file\n"
        "  --help                    show this text\n";
    return text;
}

}  // namespace kvx
