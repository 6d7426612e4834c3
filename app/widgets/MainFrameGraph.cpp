/*
 * Lets the command sequences act on the graph without knowing the pane or the model. Calls about
 * the display go straight to the pane, while view resets and divider readings work on the model's
 * view state with the pane's current layout. Nothing is cached here, so each answer is the present
 * one.
 */
#include "app/widgets/MainFrameGraph.h"

#include "graph/GraphModel.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CGraphWnd.h"

namespace kvx {

// The pane and the model are held by reference, so both must outlive this object.
MainFrameGraph::MainFrameGraph(CGraphWnd& graph, GraphModel& model)
    : mGraph(graph), mModel(model), mTarget(model.store(), graph.repaintRequestFlag()) {}

DisplayMode MainFrameGraph::displayMode() const { return mGraph.displayMode(); }
void MainFrameGraph::setDisplayMode(DisplayMode mode) { mGraph.setDisplayMode(mode); }
void MainFrameGraph::requestRefill() { mGraph.requestRefill(); }
void MainFrameGraph::requestRepaint() { mGraph.requestRepaint(); }
bool MainFrameGraph::cursorsShown() const { return mGraph.cursorsShown(); }
void MainFrameGraph::setCursorsShown(bool shown) { mGraph.setCursorsShown(shown); }
bool MainFrameGraph::dotsOnly() const { return mGraph.dotsOnly(); }
void MainFrameGraph::toggleDotsOnly() { mGraph.toggleDotsOnly(); }

// The OBD rows are hidden as well, until the next data block or recording.
void MainFrameGraph::defaultView() { view::defaultView(mModel.view(), mGraph.layout(), mGraph.obdRows(), &mModel.decoderRanges()); }

void MainFrameGraph::setChannelCount(int n) { (void)mModel.setChannelCount(n); }

bool MainFrameGraph::readDividers(ChannelDividerSource& source) {
    return view::readDividers(mModel.view(), mGraph.layout(), source, mModel.decoderRanges());
}

bool MainFrameGraph::triggerEnabled() const { return mModel.view().trigger.enabled; }

// The view moves first, so that the refill and repaint asked for afterwards belong to the new
// position.
void MainFrameGraph::keepPicture(std::uint64_t before) {
    mModel.showScreenStartingBeforeEnd(before);
    mGraph.requestRefill();
    mGraph.requestRepaint();
}

}  // namespace kvx
