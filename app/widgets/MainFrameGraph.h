#pragma once

#include "app/AcquisitionController.h"
#include "app/StoreConvertTarget.h"

namespace kvx {

class CGraphWnd;
class GraphModel;

// The graph pane as the command sequences see it: display mode, redraw
// requests, cursors and dots go to CGraphWnd; the view-state operations run on
// the model's view state over the pane's layout. The converter's repaint
// requests set the pane's pending-repaint flag, which the pane's own timer takes.
class MainFrameGraph final : public GraphControl {
public:
    MainFrameGraph(CGraphWnd& graph, GraphModel& model);

    DisplayMode displayMode() const override;
    void setDisplayMode(DisplayMode mode) override;
    void requestRefill() override;
    void requestRepaint() override;
    bool cursorsShown() const override;
    void setCursorsShown(bool shown) override;
    bool dotsOnly() const override;
    void toggleDotsOnly() override;
    void defaultView() override;
    void setChannelCount(int n) override;
    bool readDividers(ChannelDividerSource& source) override;
    bool triggerEnabled() const override;
    void keepPicture(std::uint64_t before) override;
    ConvertTarget* convertTarget() override { return &mTarget; }

private:
    CGraphWnd& mGraph;
    GraphModel& mModel;
    StoreConvertTarget mTarget;
};

}  // namespace kvx
