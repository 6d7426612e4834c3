#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QWidget>

#include "measure/LiveMeasurements.h"
#include "types/ChannelView.h"
#include "types/MathChannel.h"

class QComboBox;
class QLabel;
class QTimer;

namespace kvx {

// "Mérések": the eight measurement rows beside the graph's readouts. Each row
// picks a channel (or none) and a quantity; its value is what the fill thread
// measured over the last fill (measure::LiveMeasurements), in the channel's
// probe units, or "–" with the reason as its tooltip. The math channel is
// offered after the eight, by its name, while it is switched on; a row that
// names it while it is off keeps it and shows "–" with the reason. The panel computes
// nothing: a short timer hands the rows and the span (the screen, or between
// the cursors while they show) to the measurements, and shows each new result.
class MeasurementPanel final : public QWidget {
    Q_OBJECT

public:
    // What the panel reads of the window: the channel records (names and
    // probes), and the span the rows measure.
    struct Sources {
        std::function<const ChannelViews&()> channels;
        std::function<measure::SpanChoice()> span;
        // The math channel's definition (its name, whether it is on, its unit).
        std::function<const MathChannel&()> math;
        // Asks for a fill: a changed row or span is measured at once, also
        // while nothing else would fill (a stopped picture, a shown file).
        std::function<void()> refill;
    };
    MeasurementPanel(measure::LiveMeasurements& measurements, Sources sources, QWidget* parent = nullptr);

    // A row's channel and quantity, as its combo boxes choose them.
    void setRow(std::size_t row, const measure::MeasurementRow& choice);
    measure::MeasurementRow row(std::size_t row) const;
    // What a row shows, and its tooltip.
    QString valueText(std::size_t row) const;
    QString valueToolTip(std::size_t row) const;
    // The timer's work, also for a test that has waited for a fill: the rows
    // and the span to the measurements, a new result to the rows.
    void refresh();
    // How many fills the shown values come from.
    std::uint64_t shownFills() const { return mShownFills; }

private:
    void sendSetup();
    void offerMath();
    void showResults(const measure::MeasurementResults& results);

    measure::LiveMeasurements& mMeasurements;
    Sources mSources;
    std::array<QComboBox*, measure::kMeasurementRows> mChannel{};
    std::array<QComboBox*, measure::kMeasurementRows> mQuantity{};
    std::array<QLabel*, measure::kMeasurementRows> mValue{};
    QTimer* mTimer = nullptr;
    measure::MeasurementSetup mSent;
    MathChannel mOffered;  // the math channel as the channel choices name it
    std::uint64_t mShownFills = 0;
};

}  // namespace kvx
