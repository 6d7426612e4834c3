#pragma once

// The main window with no logger plugged in (the simulated one, unplugged),
// scripted message boxes, settings in memory and its home in a scratch
// folder: for tests of what the window does with files.

#include <memory>
#include <string>

#include "app/widgets/CMainFrame.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedPrompts.h"

namespace kvx::test {

struct WindowWithoutLogger {
    explicit WindowWithoutLogger(const char* tag) : folder(tag) {}

    CMainFrame& create(LaunchOptions options = {}) {
        logger->unplug();
        FrameServices services;
        services.backend = std::make_unique<sim::SimulatedBackend>(logger);
        services.prompts = &prompts;
        services.memory = &memory;
        services.settings = &settings;
        services.home = folder.path().string();
        frame = std::make_unique<CMainFrame>(std::move(options), std::move(services));
        return *frame;
    }

    ScratchFolder folder;
    // Unplugged at create(); replug() attaches it to the running window.
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    ScriptedPrompts prompts;
    MemorySettingsStore settings;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    std::unique_ptr<CMainFrame> frame;  // goes first
};

}  // namespace kvx::test
