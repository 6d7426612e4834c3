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
#include "support/ScratchFolder.h"
#include "support/ScriptedPrompts.h"

namespace kvx::test {

struct WindowWithoutLogger {
    explicit WindowWithoutLogger(const char* tag) : folder(tag) {}

    CMainFrame& create(LaunchOptions options = {}) {
        auto backend = std::make_unique<sim::SimulatedBackend>();
        backend->logger().unplug();
        FrameServices services;
        services.backend = std::move(backend);
        services.prompts = &prompts;
        services.memory = &memory;
        services.settings = &settings;
        services.home = folder.path().string();
        frame = std::make_unique<CMainFrame>(std::move(options), std::move(services));
        return *frame;
    }

    ScratchFolder folder;
    ScriptedPrompts prompts;
    MemorySettingsStore settings;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    std::unique_ptr<CMainFrame> frame;  // goes first
};

}  // namespace kvx::test
