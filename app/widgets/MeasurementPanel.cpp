#include "app/widgets/MeasurementPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>

#include "measure/ChannelUnits.h"
#include "measure/MeasureText.h"

namespace kvx {
namespace {

// Often enough to follow every fill (one each 20 ms at most), seldom enough to cost nothing.
constexpr int kRefreshMs = 20;

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The rows a new panel shows: what a technician reads first of channel 1.
constexpr std::array<measure::Quantity, 4> kFirstRows = {measure::Quantity::frequency, measure::Quantity::peakToPeak,
                                                         measure::Quantity::mean, measure::Quantity::dutyPositive};

bool sameSpan(const measure::SpanChoice& a, const measure::SpanChoice& b) {
    return a.betweenTimes == b.betweenTimes && a.fromUs == b.fromUs && a.toUs == b.toUs;
}

}  // namespace

MeasurementPanel::MeasurementPanel(measure::LiveMeasurements& measurements, Sources sources, QWidget* parent)
    : QWidget(parent), mMeasurements(measurements), mSources(std::move(sources)) {
    setObjectName(QStringLiteral("measurementPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("Csatorna")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Mennyiség")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Érték")), 0, 2, Qt::AlignRight);
    QFont valueFont = font();
    valueFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    for (std::size_t k = 0; k < measure::kMeasurementRows; ++k) {
        const int line = static_cast<int>(k) + 1;
        auto* channel = new QComboBox;
        channel->addItem(fromUtf8(measure::kNoValueText));
        for (int c = 1; c <= logger::kMaxChannels; ++c) channel->addItem(QStringLiteral("CH%1").arg(c));
        channel->addItem(fromUtf8(mOffered.nameText()));  // kMathChannelIndex + 1: shown by offerMath
        // Room for the math channel's name, whichever it is given later.
        channel->setMinimumContentsLength(static_cast<int>(kChannelShortNameBytes));
        channel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* quantity = new QComboBox;
        for (measure::Quantity q : measure::kAllQuantities) quantity->addItem(fromUtf8(measure::label(q)));
        auto* value = new QLabel(fromUtf8(measure::kNoValueText));
        value->setFont(valueFont);
        // Plain text over its own background: a new value is laid out as a
        // line and painted over the label alone, not over the panel behind it.
        // The filled background already makes the label opaque to Qt;
        // WA_OpaquePaintEvent would skip that fill, and QLabel paints none.
        value->setTextFormat(Qt::PlainText);
        value->setAutoFillBackground(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed size: a new value repaints the label alone, without laying out the panel again.
        value->setFixedSize(value->fontMetrics().horizontalAdvance(QStringLiteral("-000.0 mHz ")),
                            value->sizeHint().height());
        channel->setObjectName(QStringLiteral("measurementChannel%1").arg(line));
        quantity->setObjectName(QStringLiteral("measurementQuantity%1").arg(line));
        value->setObjectName(QStringLiteral("measurementValue%1").arg(line));
        grid->addWidget(channel, line, 0);
        grid->addWidget(quantity, line, 1);
        grid->addWidget(value, line, 2);
        mChannel[k] = channel;
        mQuantity[k] = quantity;
        mValue[k] = value;
        if (k < kFirstRows.size()) {
            channel->setCurrentIndex(1);
            quantity->setCurrentIndex(static_cast<int>(kFirstRows[k]));
        }
        const auto changed = [this] { refresh(); };
        connect(channel, &QComboBox::currentIndexChanged, this, changed);
        connect(quantity, &QComboBox::currentIndexChanged, this, changed);
    }
    grid->setRowStretch(static_cast<int>(measure::kMeasurementRows) + 1, 1);
    mTimer = new QTimer(this);
    connect(mTimer, &QTimer::timeout, this, &MeasurementPanel::refresh);
    mTimer->start(kRefreshMs);
    mOffered.enabled = true;  // differs from any definition switched off: offerMath hides the choice
    offerMath();
    sendSetup();
}

void MeasurementPanel::offerMath() {
    const MathChannel math = mSources.math ? mSources.math() : MathChannel{};
    const bool offered = math.enabled == mOffered.enabled && math.nameText() == mOffered.nameText();
    mOffered = math;  // its unit too, for the values
    if (offered) return;
    constexpr int kMathItem = kMathChannelIndex + 1;
    for (QComboBox* channel : mChannel) {
        channel->setItemText(kMathItem, fromUtf8(math.nameText()));
        // Off: neither listed nor reached by wheel or keys; a row on it keeps it.
        if (auto* list = qobject_cast<QListView*>(channel->view())) list->setRowHidden(kMathItem, !math.enabled);
        if (auto* items = qobject_cast<QStandardItemModel*>(channel->model())) items->item(kMathItem)->setEnabled(math.enabled);
    }
}

void MeasurementPanel::setRow(std::size_t row, const measure::MeasurementRow& choice) {
    mChannel[row]->setCurrentIndex(choice.shown ? choice.channel + 1 : 0);
    mQuantity[row]->setCurrentIndex(static_cast<int>(choice.quantity));
}

measure::MeasurementRow MeasurementPanel::row(std::size_t row) const {
    const int channel = mChannel[row]->currentIndex();
    return measure::MeasurementRow{channel > 0, static_cast<std::uint8_t>(channel > 0 ? channel - 1 : 0),
                                   measure::kAllQuantities[static_cast<std::size_t>(mQuantity[row]->currentIndex())]};
}

QString MeasurementPanel::valueText(std::size_t row) const { return mValue[row]->text(); }
QString MeasurementPanel::valueToolTip(std::size_t row) const { return mValue[row]->toolTip(); }

void MeasurementPanel::sendSetup() {
    measure::MeasurementSetup setup;
    // A hidden panel measures nothing: the fill thread then does no more than before.
    if (isVisible())
        for (std::size_t k = 0; k < measure::kMeasurementRows; ++k) setup.rows[k] = row(k);
    if (mSources.span) setup.span = mSources.span();
    if (setup.rows == mSent.rows && sameSpan(setup.span, mSent.span)) return;
    mSent = setup;
    mMeasurements.setSetup(setup);
    if (mSources.refill) mSources.refill();
}

void MeasurementPanel::refresh() {
    offerMath();
    sendSetup();
    const measure::MeasurementResults results = mMeasurements.results();
    if (results.fills != mShownFills) showResults(results);
}

void MeasurementPanel::showResults(const measure::MeasurementResults& results) {
    mShownFills = results.fills;
    static const ChannelViews kNoViews{};
    const ChannelViews& views = mSources.channels ? mSources.channels() : kNoViews;
    for (std::size_t k = 0; k < measure::kMeasurementRows; ++k) {
        const measure::MeasurementRow& shown = mSent.rows[k];
        QLabel* label = mValue[k];
        const auto show = [label](const QString& text, const QString& toolTip) {
            if (label->text() != text) label->setText(text);
            if (label->toolTip() != toolTip) label->setToolTip(toolTip);
        };
        if (!shown.shown) {
            show(QString(), QString());
            continue;
        }
        // The math channel's values come in its unit; a channel's in volts, through its probe.
        measure::Value value;
        std::string_view unit;
        Probe probe;
        std::array<char, kProbeUnitBytes + 1> mathUnit{};
        if (shown.channel == kMathChannelIndex) {
            value = results.math[shown.quantity];
            unit = mathChannelUnit(mOffered, views, mathUnit);
        } else {
            probe = probeOf(views[shown.channel]);
            if (shown.channel < results.channelCount)
                value = measure::inChannelUnits(shown.quantity, results.channels[shown.channel], probe);
            unit = probe.unitText();
        }
        if (!value.measured()) {
            show(fromUtf8(measure::kNoValueText), fromUtf8(measure::reasonText(value.reason)));
            continue;
        }
        char text[48];
        show(fromUtf8(measure::formatValue(text, sizeof text, shown.quantity, value.value, unit)), QString());
    }
}

}  // namespace kvx
