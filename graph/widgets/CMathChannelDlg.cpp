/*
 * Edits one math channel on a copy, mMath, and hands it to the model only once accept() has passed
 * the fields. The constructor takes the model's definition, or a first proposal, fills the widgets
 * from it and only then connects their signals. After that sourcesChanged() and showScaleUnit()
 * keep the scale, its unit and the B source in step with the choices, while the colour goes
 * straight into mMath. definition() lays the widgets' contents over mMath, and accept() passes the
 * result to the model, the settings and the graph pane.
 */
#include "graph/widgets/CMathChannelDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "graph/GraphSource.h"
#include "graph/MathChannelDefaults.h"
#include "graph/MathChannelSetting.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/PaintHelpers.h"
#include "graph/widgets/TypedLengthLimit.h"
#include "platform/Cp1250.h"
#include "platform/Prompts.h"
#include "ui/widgets/DecimalText.h"

namespace kvx {

namespace {

// The messages in accept() spell the limits out as 10 and 8 bytes, and the zero line's as 4
// divisions, so a changed limit needs its message changed too.
constexpr int kNameBytes = static_cast<int>(kChannelShortNameBytes - 1);
constexpr int kUnitBytes = static_cast<int>(kProbeUnitBytes);
constexpr int kScaleDecimals = 6;
// Enough places that a zero line typed back lands on the same pixel row.
constexpr int kZeroDecimals = 4;

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The short name is converted from code page 1250; a blank one gives way to the one-based number,
// so index 0 reads "CH1".
QString channelName(const ChannelView& channel, int index) {
    const QString name = fromUtf8(cp1250ToUtf8(channel.shortNameText())).trimmed();
    return name.isEmpty() ? QStringLiteral("CH%1").arg(index + 1) : name;
}

// Reads the channel index stored with the item, not the row, since the two differ for a source
// kept from another mode. A box without a current item gives 0.
std::uint8_t sourceOf(const QComboBox* box) { return static_cast<std::uint8_t>(box->currentData().toUInt()); }

}  // namespace

CMathChannelDlg::CMathChannelDlg(GraphSource& model, CGraphWnd& graph, SettingsStore* settings, Prompts* prompts,
                                 QWidget* parent)
    : QDialog(parent), mModel(model), mGraph(graph), mSettings(settings), mPrompts(prompts) {
    setObjectName(QStringLiteral("mathChannelDialog"));
    setWindowTitle(QStringLiteral("Matematikai csatorna"));
    const Rect plot = mGraph.layout().plot();
    // Never defined: the first definition (its derived client y does not count).
    mMath = sameDefinition(mModel.mathChannel(), MathChannel{})
                ? firstMathChannel(mModel.view().channels, mModel.channelCount(), plot)
                : mModel.mathChannel();

    auto* layout = new QVBoxLayout(this);
    mEnabled = new QCheckBox(QStringLiteral("Bekapcsolva"), this);
    mEnabled->setChecked(mMath.enabled);
    layout->addWidget(mEnabled);

    auto* form = new QFormLayout;
    mOperation = new QComboBox(this);
    // Items are added in the order of the operation values, so row and value are equal;
    // definition() and sourcesChanged() cast the row straight back.
    for (int k = 0; k < kMathOperationCount; ++k)
        mOperation->addItem(fromUtf8(mathOperationText(static_cast<MathOperation>(k))));
    mOperation->setCurrentIndex(static_cast<int>(mMath.operation));
    form->addRow(QStringLiteral("Művelet:"), mOperation);
    mSourceA = new QComboBox(this);
    fillSources(mSourceA, mMath.sourceA);
    form->addRow(QStringLiteral("Forrás A:"), mSourceA);
    mSourceB = new QComboBox(this);
    fillSources(mSourceB, mMath.sourceB);
    form->addRow(QStringLiteral("Forrás B:"), mSourceB);

    mName = new QLineEdit(fromUtf8(mMath.nameText()), this);
    new TypedLengthLimit(*mName, kNameBytes, TypedLengthLimit::Measure::Utf8Bytes);
    form->addRow(QStringLiteral("Név:"), mName);

    auto* colourRow = new QHBoxLayout;
    mColourSample = new QLabel(this);
    mColourSample->setFixedSize(56, 18);
    mChangeColour = new QPushButton(QStringLiteral("Módosít"), this);
    // Otherwise the button would become the default one while it has the focus, and Enter would
    // open the colour chooser instead of pressing OK.
    mChangeColour->setAutoDefault(false);
    colourRow->addWidget(mColourSample);
    colourRow->addWidget(mChangeColour);
    colourRow->addStretch();
    form->addRow(QStringLiteral("Szín:"), colourRow);

    auto* scaleRow = new QHBoxLayout;
    // The text is remembered as shown, so that definition() can tell an untouched field and keep
    // the stored number rather than its rounded text; the zero line works the same way.
    mShownScale = decimalText(mMath.unitsPerDiv, kScaleDecimals);
    mScale = new QLineEdit(mShownScale, this);
    mScaleUnit = new QLabel(this);
    scaleRow->addWidget(mScale);
    scaleRow->addWidget(mScaleUnit);
    form->addRow(QStringLiteral("Skála:"), scaleRow);

    auto* zeroRow = new QHBoxLayout;
    mShownZero = decimalText(mMath.zeroDivisions, kZeroDecimals);
    mZero = new QLineEdit(mShownZero, this);
    mZero->setToolTip(QStringLiteral("A nullvonal helye a középvonal felett, osztásban (lefelé negatív)"));
    zeroRow->addWidget(mZero);
    zeroRow->addWidget(new QLabel(QStringLiteral("osztás a közép felett"), this));
    form->addRow(QStringLiteral("Nullvonal:"), zeroRow);

    mUnit = new QLineEdit(fromUtf8(mMath.ownUnitText()), this);
    mUnit->setToolTip(QStringLiteral("Üresen a források mérőfejeiből adódó egység"));
    new TypedLengthLimit(*mUnit, kUnitBytes, TypedLengthLimit::Measure::Utf8Bytes);
    form->addRow(QStringLiteral("Egység:"), mUnit);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);

    // Connected after the fields are filled: a box change during the set-up would run
    // sourcesChanged(), which would replace the stored scale by the one derived from the sources.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMathChannelDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMathChannelDlg::reject);
    connect(mChangeColour, &QPushButton::clicked, this, &CMathChannelDlg::changeColour);
    connect(mOperation, &QComboBox::currentIndexChanged, this, &CMathChannelDlg::sourcesChanged);
    connect(mSourceA, &QComboBox::currentIndexChanged, this, &CMathChannelDlg::sourcesChanged);
    connect(mSourceB, &QComboBox::currentIndexChanged, this, &CMathChannelDlg::sourcesChanged);
    // textEdited comes from the user's typing only, not from setText(), so the scale that
    // sourcesChanged() writes does not count as typed.
    connect(mScale, &QLineEdit::textEdited, this, [this] { mScaleTyped = true; });
    connect(mUnit, &QLineEdit::textChanged, this, &CMathChannelDlg::showScaleUnit);

    // The first state is set piece by piece instead of through sourcesChanged(), which would
    // overwrite the stored scale. The placeholder comes before showScaleUnit(), which reads it.
    mSourceB->setEnabled(usesSourceB(mMath.operation));
    mUnit->setPlaceholderText(sourcesUnit());
    showScaleUnit();
    showColour();
}

void CMathChannelDlg::fillSources(QComboBox* box, std::uint8_t current) {
    const auto& channels = mModel.view().channels;
    const int count = mModel.channelCount();
    for (int k = 0; k < count; ++k) box->addItem(channelName(channels[static_cast<std::size_t>(k)], k), k);
    // With 2 channels and current 3, rows 0 and 1 are the mode's channels and row 2 carries 3 as
    // its data. The second test keeps the index within the channel array.
    if (current >= count && current < channels.size()) {
        // Kept from another channel mode: offered as it is, so OK does not change it unasked.
        box->addItem(QStringLiteral("%1 (ebben az üzemmódban nincs)").arg(channelName(channels[current], current)),
                     static_cast<int>(current));
    }
    // Looked up by the stored index, because the row of a kept source is not its channel number.
    box->setCurrentIndex(box->findData(static_cast<int>(current)));
}

// Starts from mMath, so what no widget holds, such as the chosen colour, is carried over. It does
// no checking: a blank name becomes "Math", and a changed number that cannot be read becomes 0,
// which accept() has to rule out beforehand for the scale.
MathChannel CMathChannelDlg::definition() const {
    MathChannel math = mMath;
    math.enabled = mEnabled->isChecked();
    math.operation = static_cast<MathOperation>(mOperation->currentIndex());
    math.sourceA = sourceOf(mSourceA);
    math.sourceB = sourceOf(mSourceB);
    const std::string name = mName->text().trimmed().toStdString();
    math.setName(name.empty() ? std::string_view("Math") : std::string_view(name));
    math.setOwnUnit(mUnit->text().trimmed().toStdString());
    // A scale written by sourcesChanged() also differs from the shown text, so it is read from the
    // field like a typed one.
    if (mScale->text() != mShownScale) math.unitsPerDiv = decimalNumber(mScale->text()).value_or(0.0);
    if (mZero->text() != mShownZero)
        math.zeroDivisions = decimalNumber(mZero->text()).value_or(0.0);
    return math;
}

// Uses a fresh MathChannel with just the operation and sources, so the text in the unit field has
// no part in the result.
QString CMathChannelDlg::sourcesUnit() const {
    MathChannel math;
    math.operation = static_cast<MathOperation>(mOperation->currentIndex());
    math.sourceA = sourceOf(mSourceA);
    math.sourceB = sourceOf(mSourceB);
    // The unit text may lie in this local buffer; fromUtf8() copies it into the returned string
    // before the buffer goes.
    std::array<char, kProbeUnitBytes + 1> buffer{};
    return fromUtf8(mathChannelUnit(math, mModel.view().channels, buffer));
}

void CMathChannelDlg::sourcesChanged() {
    const auto operation = static_cast<MathOperation>(mOperation->currentIndex());
    mSourceB->setEnabled(usesSourceB(operation));
    // Once the user has typed a scale, it stays for the rest of the dialog, whatever the operation
    // or sources become.
    if (!mScaleTyped) {
        const auto& channels = mModel.view().channels;
        const ChannelView& a = mathSource(channels, sourceOf(mSourceA));
        const ChannelView& b = mathSource(channels, sourceOf(mSourceB));
        mScale->setText(decimalText(mathScaleFromSources(operation, a, b), kScaleDecimals));
    }
    // Must precede showScaleUnit(), which falls back on the placeholder when the unit field is
    // blank.
    mUnit->setPlaceholderText(sourcesUnit());
    showScaleUnit();
}

QString CMathChannelDlg::scaleUnitText() const { return mScaleUnit->text(); }

// The user's own unit wins over the one from the sources: "W" typed gives "W/div".
void CMathChannelDlg::showScaleUnit() {
    const QString own = mUnit->text().trimmed();
    mScaleUnit->setText((own.isEmpty() ? mUnit->placeholderText() : own) + QStringLiteral("/div"));
}

void CMathChannelDlg::showColour() {
    mColourSample->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid black;").arg(paint::toQColor(mMath.colour).name()));
}

// Changes mMath only, so the model sees the colour with the rest at OK and Cancel drops it. A
// cancelled chooser leaves the colour as it was.
void CMathChannelDlg::changeColour() {
    if (mPrompts == nullptr) return;
    if (const std::optional<std::uint32_t> chosen = mPrompts->chooseColour(mMath.colour)) {
        mMath.colour = *chosen;
        showColour();
    }
}

// The result is false in every case, which lets accept() put the call after || as the failing end
// of a check. The text is selected so that typing replaces it.
bool CMathChannelDlg::refuse(QLineEdit* field, const char* message) {
    if (mPrompts != nullptr) mPrompts->message(message, MessageIcon::Warning);
    field->setFocus();
    field->selectAll();
    return false;
}

// Measures the trimmed text because that is what definition() stores. Bytes count, not letters:
// five letters "ő" already make 10.
bool CMathChannelDlg::checkBytes(QLineEdit* field, int limit, const char* message) {
    return TypedLengthLimit::lengthOf(field->text().trimmed(), TypedLengthLimit::Measure::Utf8Bytes) <= limit ||
           refuse(field, message);
}

void CMathChannelDlg::accept() {
    const std::optional<double> scale = decimalNumber(mScale->text());
    const std::optional<double> zero = decimalNumber(mZero->text());
    // The && chain stops at the first failure, so the user gets one message and the focus lands on
    // the topmost wrong field. A text that is no number fails like one out of range; -4 and 4
    // themselves pass.
    const bool checked =
        checkBytes(mName, kNameBytes, "A név legfeljebb 10 bájt lehet (egy ékezetes betű 2 bájt).") &&
        ((scale && *scale > 0.0) || refuse(mScale, "A skála csak 0-nál nagyobb szám lehet.")) &&
        ((zero && std::abs(*zero) <= kZeroLineDivisions) ||
         refuse(mZero, "A nullvonal helye -4 és 4 osztás közötti szám lehet.")) &&
        checkBytes(mUnit, kUnitBytes, "Az egység legfeljebb 8 bájt lehet (egy ékezetes betű vagy a ° 2 bájt).");
    // The dialog stays open, with model and settings untouched.
    if (!checked) return;
    const MathChannel math = definition();
    mModel.setMathChannel(math);
    // The result is dropped on purpose: the model already has the definition, and the dialog
    // closes even if it could not be kept.
    if (mSettings != nullptr) (void)rememberMathChannel(*mSettings, math);
    // Both calls only set flags that the pane's timer tick picks up, so nothing is drawn from
    // inside this method.
    mGraph.requestRefill();
    mGraph.requestRepaint();
    QDialog::accept();
}

}  // namespace kvx
