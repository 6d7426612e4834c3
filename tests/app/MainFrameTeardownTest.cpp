// The main window going away while a worker waits for it to serve a send.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "acquisition/FillThread.h"
#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "graph/GraphModel.h"
#include "platform/MemoryStatus.h"
#include "platform/Semaphore.h"
#include "simulator/SimulatedBackend.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

// The fill thread sends its fill-done while it holds the fill lock, and blocks
// until the window's thread serves it. Destroying the window then serves it
// from inside the store's teardown, after the graph control has gone: the
// notification must not refresh the command items, whose rules read it.
TEST(MainFrameTeardown, FillDoneServedWhileTheStoreGoesTouchesNoFreedPart) {
    // No logger: the shutdown has no disconnect to wait for (and serve sends in).
    auto logger = std::make_shared<sim::SimulatedLogger>();
    logger->unplug();
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    FrameServices services;
    services.backend = std::make_unique<sim::SimulatedBackend>(logger);
    services.prompts = &prompts;
    services.memory = &memory;
    LaunchOptions options;
    options.simulate = true;
    auto frame = std::make_unique<CMainFrame>(options, std::move(services));

    // No events are processed from here on, so the send stays pending.
    frame->graphModel().requestFill(kLivePosition, 800);
    const Semaphore& fillLock = frame->sampleStore().fillLock();
    test::waitUntil([&] { return fillLock.count() == 0; }, std::chrono::seconds(10));
    ASSERT_EQ(fillLock.count(), 0) << "the fill never started";

    frame.reset();
    EXPECT_TRUE(prompts.messageTexts().empty());
}

}  // namespace
}  // namespace kvx
