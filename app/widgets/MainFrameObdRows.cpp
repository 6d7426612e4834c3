#include "app/widgets/MainFrameObdRows.h"

#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameEvents.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"

namespace kvx {

MainFrameObdRows::MainFrameObdRows(GraphModel& model, CGraphWnd& graph)
    : mGraph(&graph), mRows(model.obdChannels()), mDrawing(model.obdChannels()) {
    model.setObdPositionDecoder(&obdvalue::rowY);
    model.setObdValueReader(&obdvalue::rowAnswerValue);
    mGraph->setObdRows(&mRows, &mDrawing);
}

MainFrameObdRows::~MainFrameObdRows() { detach(); }

void MainFrameObdRows::detach() {
    if (mGraph == nullptr) return;
    mGraph->setObdRows(nullptr, nullptr);
    mGraph = nullptr;
}

void MainFrameObdRows::applyDataBlock(ObdDataBlock pairs) {
    const int count = mRows.applyDataBlock(pairs);
    if (mGraph == nullptr) return;
    mGraph->changeObdRowCount(count);
    mGraph->requestRefill();
    mGraph->requestRepaint();
}

void MainFrameEvents::obdDataBlock(ObdDataBlock pairs) {
    if (mFrame.isShutDown()) return;
    mFrame.obdRows().applyDataBlock(pairs);
}

}  // namespace kvx
