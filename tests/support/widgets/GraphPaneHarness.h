#pragma once

// The graph pane as the main window wires it, for widget tests: the store's
// fill-done and layout events come through the dispatcher to the pane, which
// draws the frame; the frames that came from a fill are counted.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "acquisition/SampleStore.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/MarshalledEvents.h"
#include "platform/MemoryStatus.h"
#include "platform/NotificationDispatcher.h"
#include "platform/WorkerEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx::test {

struct GraphPaneHarness {
    // Hands the pane's events on to it, counting the fills.
    class CountingPane final : public WorkerEvents {
    public:
        CountingPane(CGraphWnd& graph, int& fills) : mGraph(graph), mFills(fills) {}
        void fillDone(std::uint32_t pointCount) override {
            mGraph.fillDone(pointCount);
            ++mFills;
        }
        void layoutChanged() override { mGraph.layoutChanged(); }

    private:
        CGraphWnd& mGraph;
        int& mFills;
    };

    // Runs timer ticks and serves the fill thread's sends until a frame came from a fill.
    bool tickUntilFrameDrawn() {
        const int before = fillsDrawn;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            graph.requestRepaint();
            graph.onTimerTick();
            // About one period of the pane's 50 ms timer before the next tick.
            if (test::waitUntil(
                    [&] {
                        dispatcher.serveSends();
                        return fillsDrawn != before;
                    },
                    std::chrono::milliseconds(50)))
                return true;
        }
        return false;
    }

    // A frame drawn from what the store holds now: a fill requested earlier
    // (by a relayout, say) may still be waiting for its done event and would
    // count as the first one, so it takes a second.
    bool drawFreshFrame() { return tickUntilFrameDrawn() && tickUntilFrameDrawn(); }

    int fillsDrawn = 0;
    NotificationDispatcher dispatcher{[] {}};
    CGraphWnd graph;
    CountingPane pane{graph, fillsDrawn};
    MarshalledEvents events{dispatcher, pane};  // give these to the store
};

// The harness with a store of its own and its model, attached to the pane
// shown at a given size, as the main window wires them.
struct StoredPaneHarness : GraphPaneHarness {
    void attachNewStore(int width, int height) {
        store = std::make_unique<SampleStore>(memory, prompts, events);
        model = std::make_unique<GraphModel>(*store);
        store->setOwnerDispatcher(&dispatcher);
        graph.setAcquisitionRunningFlag(&running);
        graph.resize(width, height);
        graph.show();  // resize events at once
        graph.attachStore(model.get());
    }
    void detachStore() {
        graph.attachStore(nullptr);
        store.reset();  // serves a last fill-done while it stops the thread
        model.reset();
    }

    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    std::atomic<bool> running{false};
    std::unique_ptr<SampleStore> store;
    std::unique_ptr<GraphModel> model;  // goes after the store, whose fill thread writes its rows
};

}  // namespace kvx::test
