/*
 * Joins the model's OBD channels to the graph pane: a data block sets up the rows, the pane takes
 * their new count, and a refill and repaint follow. mGraph doubles as the mark of being attached:
 * after detach() a data block still reaches the rows, but no pane is touched.
 */
#include "app/widgets/MainFrameObdRows.h"

#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameEvents.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/GraphInputHandler.h"
#include "obd/ObdRowRanges.h"
#include "obd/widgets/ObdRangeMenu.h"

namespace kvx {

MainFrameObdRows::MainFrameObdRows(GraphModel& model, CGraphWnd& graph)
    : mGraph(&graph), mModel(model), mRows(model.obdChannels()), mDrawing(model.obdChannels()) {
    model.setObdPositionDecoder(&obdvalue::rowY);
    model.setObdValueReader(&obdvalue::rowAnswerValue);
    mGraph->setObdRows(&mRows, &mDrawing);
}

MainFrameObdRows::~MainFrameObdRows() { detach(); }

void MainFrameObdRows::attachSettings(SettingsStore& settings) {
    mSettings = &settings;
    if (mGraph) mGraph->input().setObdRangeOpener([this](int row, QPoint at) { openRangeMenu(row, at); });
}

void MainFrameObdRows::rememberRanges() {
    // Without attached settings the ranges still work but are not remembered.
    if (mSettings) ObdRowRanges::writeAutomaticRows(*mSettings, ObdRowRanges::automaticRowsOf(mModel.obdChannels()));
}

void MainFrameObdRows::openRangeMenu(int row, QPoint at) {
    if (mGraph == nullptr || row < 0 || static_cast<std::size_t>(row) >= kObdRows) return;
    OBDChannel& channel = mModel.obdChannel(static_cast<std::size_t>(row));
    // A row that shows no value gets no menu.
    if (!channel.shows()) return;
    ObdRangeMenu menu(channel, [this] {
        rememberRanges();
        mGraph->requestRefill();
        mGraph->requestRepaint();
    }, mGraph);
    menu.exec(at);
}

void MainFrameObdRows::detach() {
    if (mGraph == nullptr) return;
    // The opener holds this object, and the pane holds pointers to mRows and mDrawing, so both are
    // taken back before the members are destroyed. A second call returns above, which lets the
    // destructor follow an earlier detach().
    mGraph->input().setObdRangeOpener({});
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
