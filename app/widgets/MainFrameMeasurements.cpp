// "Mérések": the measurement panel, docked beside the graph's readouts, and its command.
#include <QDockWidget>

#include <array>

#include "acquisition/SampleStore.h"
#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MeasurementPanel.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "measure/LiveMeasurements.h"

namespace kvx {

void CMainFrame::installMeasurementCommand() {
    mMeasurements = std::make_unique<measure::LiveMeasurements>();
    mStore->setFillFollower(mMeasurements.get());

    MeasurementPanel::Sources sources;
    sources.channels = [this]() -> const ChannelViews& { return mGraphModel->view().channels; };
    sources.math = [this]() -> const MathChannel& { return mGraphModel->mathChannel(); };
    // Between the cursors while they show: their time lines as times after the
    // screen's start, as the readouts' dt counts them.
    sources.span = [this] {
        measure::SpanChoice span;
        const CGraphLayout* layout = mGraphModel->layout();
        if (!mGraph->cursorsShown() || !layout || layout->plot().width() <= 0) return span;
        const GraphViewState& view = mGraphModel->view();
        const double usPerPixel = static_cast<double>(view.usPerDivision()) * 10.0 / layout->plot().width();
        span.betweenTimes = true;
        span.fromUs = view.cursorAX * usPerPixel;
        span.toUs = view.cursorBX * usPerPixel;
        return span;
    };
    // A refill is taken up by the graph's next redraw: ask for both, or a row
    // chosen on a still screen would wait for something else to redraw it.
    sources.refill = [this] {
        mGraph->requestRefill();
        mGraph->requestRepaint();
    };
    mMeasurementDock = new QDockWidget(QStringLiteral("Mérések"), this);
    mMeasurementDock->setObjectName(QStringLiteral("measurementDock"));
    mMeasurementPanel = new MeasurementPanel(*mMeasurements, std::move(sources), mMeasurementDock);
    mMeasurementDock->setWidget(mMeasurementPanel);
    addDockWidget(Qt::RightDockWidgetArea, mMeasurementDock);
    mMeasurementDock->hide();
    if (mLaunchOptions.measurements) {
        // All eight rows, a channel each, levels and timing alike.
        constexpr std::array<measure::Quantity, measure::kMeasurementRows> kEight = {
            measure::Quantity::frequency, measure::Quantity::peakToPeak, measure::Quantity::dutyPositive,
            measure::Quantity::rms,       measure::Quantity::period,     measure::Quantity::mean,
            measure::Quantity::riseTime,  measure::Quantity::edges};
        for (std::size_t k = 0; k < kEight.size(); ++k)
            mMeasurementPanel->setRow(k, measure::MeasurementRow{true, static_cast<std::uint8_t>(k), kEight[k]});
        mMeasurementDock->show();
    }
    setCommandHandler(
        cmd::kMeasurements, [this] { mMeasurementDock->setVisible(!mMeasurementDock->isVisible()); },
        [this] { return CommandState{true, !mMeasurementDock->isHidden()}; });
}

}  // namespace kvx
