#pragma once

#include <QPoint>

#include "obd/ObdRowSet.h"
#include "obd/widgets/ObdRowDrawing.h"
#include "platform/WorkerEvents.h"

namespace kvx {

class CGraphWnd;
class GraphModel;
class SettingsStore;

// The OBD value rows of the main window: the model's eight rows as the graph
// pane lays them out and draws them, and the handler of an applied data block.
class MainFrameObdRows {
public:
    // Gives the rows the catalogue's decoding and attaches them to the pane;
    // both must outlive this object, and the pane lets go of it in detach().
    MainFrameObdRows(GraphModel& model, CGraphWnd& graph);
    ~MainFrameObdRows();
    MainFrameObdRows(const MainFrameObdRows&) = delete;
    MainFrameObdRows& operator=(const MainFrameObdRows&) = delete;

    // The control panel's data block: the rows' definitions, the graph's OBD
    // row count (with its relayout) and a repaint.
    void applyDataBlock(ObdDataBlock pairs);
    // A right click on a row's label box opens its "Tartomány" menu; each
    // choice fills the rows again and remembers the automatic rows in `settings`.
    void attachSettings(SettingsStore& settings);
    // The automatic rows as they are now into the settings (after Default View: none).
    void rememberRanges();
    ObdRowSet& rows() { return mRows; }
    ObdRowDrawing& drawing() { return mDrawing; }
    void detach();

private:
    void openRangeMenu(int row, QPoint at);

    CGraphWnd* mGraph;
    GraphModel& mModel;
    SettingsStore* mSettings = nullptr;
    ObdRowSet mRows;
    ObdRowDrawing mDrawing;
};

}  // namespace kvx
