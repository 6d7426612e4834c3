#include "app/widgets/MainFrameGraph.h"

#include "acquisition/SampleStore.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CGraphWnd.h"

namespace kvx {

MainFrameGraph::MainFrameGraph(CGraphWnd& graph, SampleStore& store) : mGraph(graph), mStore(store), mTarget(store) {
    // The channel records hold nothing until the default view has run once.
    if (mStore.view().channels[0].voltsPerDiv == 0.0) view::defaultView(mStore.view(), mLayout, nullptr);
}

int MainFrameGraph::displayMode() const { return mGraph.displayMode(); }
void MainFrameGraph::setDisplayMode(int mode) { mGraph.setDisplayMode(mode); }
void MainFrameGraph::requestRefill() { mGraph.requestRefill(); }
void MainFrameGraph::requestRepaint() { mGraph.requestRepaint(); }

bool MainFrameGraph::dotsOnly() const { return mStore.view().dotsOnly != 0; }

void MainFrameGraph::toggleDotsOnly() {
    mGraph.setDisplayMode(1);
    mStore.view().dotsOnly ^= 1;
    mGraph.requestRepaint();
}

void MainFrameGraph::defaultView() { view::defaultView(mStore.view(), mLayout, nullptr); }

bool MainFrameGraph::readDividers(ChannelDividerSource& source) {
    return view::readDividers(mStore.view(), mLayout, source);
}

bool MainFrameGraph::triggerEnabled() const { return mStore.view().trigger.enabled != 0; }

void MainFrameGraph::forwardRepaintRequest() {
    if (mTarget.takeRepaintRequest()) mGraph.requestRepaint();
}

}  // namespace kvx
