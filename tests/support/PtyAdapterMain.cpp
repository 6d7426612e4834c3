// kvx_pty_adapter: a stand-in ELM327 adapter on a pseudo-terminal, as a
// process, for the tests that run the tools as processes. Prints the port's
// path on one line and answers on it until its standard input closes.
//
//   kvx_pty_adapter [--baud N] [--scenario FILE.json] [--silent]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "simulator/Scenario.h"
#include "support/PtyElmAdapter.h"

int main(int argc, char** argv) {
    kvx::test::PtyElmAdapter::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--baud" && i + 1 < argc) {
            options.baud = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--scenario" && i + 1 < argc) {
            const kvx::sim::ScenarioParse parsed = kvx::sim::loadScenarioFile(argv[++i]);
            if (!parsed.ok) {
                std::fprintf(stderr, "kvx_pty_adapter: %s\n", parsed.error.c_str());
                return 2;
            }
            options.vehicle = parsed.scenario.vehicle;
        } else if (arg == "--silent") {
            options.silent = true;
        } else {
            std::fprintf(stderr, "usage: kvx_pty_adapter [--baud N] [--scenario FILE.json] [--silent]\n");
            return 2;
        }
    }
    kvx::test::PtyElmAdapter adapter(options);
    if (adapter.path().empty()) {
        std::fprintf(stderr, "kvx_pty_adapter: no pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", adapter.path().c_str());
    std::fflush(stdout);
    // The test closes our input when it is done with the adapter.
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
