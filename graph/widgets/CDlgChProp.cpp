/*
 * Builds and runs the modal form in which one channel's names, colour and probe are edited. The
 * constructor copies the record into widgets and members, and from then on those hold the whole
 * state; the record is not touched until the caller runs writeTo(). The probe list drives the
 * gain, offset and unit fields through probeChosen(), and probe() reads the choice back from the
 * list and those fields. OK passes through accept(), which closes the dialog only when every check
 * succeeds, so writeTo() belongs after an accepted dialog.
 */
#include "graph/widgets/CDlgChProp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <optional>

#include "platform/Cp1250.h"
#include "graph/widgets/TypedLengthLimit.h"
#include "platform/Prompts.h"
#include "ui/widgets/DecimalText.h"

namespace kvx {

namespace {

// Dialog units to pixels. The horizontal unit is a little wider than the
// original dialog font's, so that the labels fit in the sans face used here.
// The fields start a little right of the original's, so the widest caption
// ("Megjegyzés:") keeps clear of its field.
QRect units(int x, int y, int w, int h) {
    // Integer arithmetic rounds down: the dialog's 186 x 123 units become 325 x 199 pixels.
    auto px = [](int v) { return v * 7 / 4; };
    auto py = [](int v) { return v * 13 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

// The record keeps its name and comment in code page 1250, while a probe's unit is UTF-8, so the
// two kinds of text need different readers.
QString fromRecord(std::string_view cp1250) { return QString::fromStdString(cp1250ToUtf8(cp1250)); }

// The length is passed along because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A gain or offset as the fields show it: every digit a probe is likely to have.
QString numberText(double value) { return decimalText(value, 9); }

// A kept probe in the list: "Egyedi: 2,5 psi/V, -1,25 psi".
QString presetText(const Probe& probe) {
    const QString unit = fromUtf8(probe.unitText());
    // The three-argument arg() fills all markers in one pass, so a percent sign inside the unit is
    // not taken for another marker.
    return QStringLiteral("Egyedi: %1 %2/V, %3 %2").arg(numberText(probe.gain), unit, numberText(probe.offset));
}

}  // namespace

CDlgChProp::CDlgChProp(int channel, const ChannelView& record, Prompts* prompts, QWidget* parent,
                       std::vector<Probe> presets)
    : QDialog(parent), mPrompts(prompts), mColour(record.colour), mPresets(std::move(presets)) {
    setObjectName(QStringLiteral("channelPropertiesDialog"));
    setWindowTitle(QStringLiteral("Tulajdonságok"));
    setFixedSize(units(0, 0, 186, 123).size());

    auto label = [this](const QString& text, QRect where) {
        auto* l = new QLabel(text, this);
        l->setGeometry(where);
    };
    label(QStringLiteral("Csatorna:"), units(7, 10, 42, 8));
    mChannelText = new QLineEdit(this);
    mChannelText->setObjectName(QStringLiteral("channelText"));
    mChannelText->setReadOnly(true);
    mChannelText->setGeometry(units(52, 7, 68, 12));
    // The channel index counts from zero: 0 shows as "CH1".
    mChannelText->setText(QStringLiteral("CH%1").arg(channel + 1).left(kMaxChannelText));
    label(QStringLiteral("Rövid név:"), units(7, 23, 42, 8));
    mShortName = new QLineEdit(fromRecord(record.shortNameText()), this);
    mShortName->setObjectName(QStringLiteral("shortName"));
    mShortName->setGeometry(units(52, 21, 68, 12));
    new TypedLengthLimit(*mShortName, kMaxShortName);
    label(QStringLiteral("Szín:"), units(7, 36, 40, 8));
    mChangeColour = new QPushButton(QStringLiteral("Módosít"), this);
    mChangeColour->setObjectName(QStringLiteral("changeColour"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter with
    // the focus here would open the colour chooser instead of pressing OK.
    mChangeColour->setAutoDefault(false);
    mChangeColour->setGeometry(units(129, 35, 50, 12));
    label(QStringLiteral("Megjegyzés:"), units(7, 54, 44, 8));
    mComment = new QLineEdit(fromRecord(record.commentText()), this);
    mComment->setObjectName(QStringLiteral("comment"));
    mComment->setGeometry(units(52, 52, 127, 12));
    new TypedLengthLimit(*mComment, kMaxComment);
    label(QStringLiteral("Mérőfej:"), units(7, 70, 44, 8));
    mProbe = new QComboBox(this);
    mProbe->setObjectName(QStringLiteral("probe"));
    mProbe->setGeometry(units(52, 68, 127, 12));
    // Rows are added in the order of ProbeKind, so a row's index is the kind's value, and the
    // user's presets start at row kProbeKindCount. probe() and probeChosen() both rely on this
    // order.
    for (int k = 0; k < kProbeKindCount; ++k) mProbe->addItem(fromUtf8(probeKindName(static_cast<ProbeKind>(k))));
    for (const Probe& preset : mPresets) mProbe->addItem(presetText(preset));
    label(QStringLiteral("Egyedi:"), units(7, 86, 44, 8));
    auto field = [this](const char* name, const QString& hint, QRect where) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setPlaceholderText(hint);
        f->setToolTip(hint);
        f->setGeometry(where);
        return f;
    };
    mGain = field("gain", QStringLiteral("szorzó (egység/V)"), units(52, 84, 41, 12));
    mOffset = field("offset", QStringLiteral("eltolás (0 V-nál)"), units(95, 84, 41, 12));
    mUnit = field("unit", QStringLiteral("egység"), units(138, 84, 41, 12));
    // The unit is limited in bytes, not characters: "°C" takes three.
    new TypedLengthLimit(*mUnit, static_cast<int>(kProbeUnitBytes), TypedLengthLimit::Measure::Utf8Bytes);
    // The fields are filled before the row is selected because probeChosen() leaves them alone on
    // the custom row, which is how a custom probe's own numbers get shown. For a fixed probe it
    // overwrites them with that probe's values.
    const Probe current = probeOf(record);
    mGain->setText(numberText(current.gain));
    mOffset->setText(numberText(current.offset));
    mUnit->setText(fromUtf8(current.unitText()));
    mProbe->setCurrentIndex(static_cast<int>(current.kind));
    // Called by hand since the signal is connected only afterwards; it would not fire anyway when
    // the row is already the current one.
    probeChosen(mProbe->currentIndex());
    connect(mProbe, &QComboBox::currentIndexChanged, this, &CDlgChProp::probeChosen);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    ok->setGeometry(units(38, 102, 50, 14));
    auto* cancel = new QPushButton(QStringLiteral("Mégse"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(units(97, 102, 50, 14));

    connect(ok, &QPushButton::clicked, this, &CDlgChProp::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgChProp::reject);
    connect(mChangeColour, &QPushButton::clicked, this, &CDlgChProp::changeColour);
    // The name is what one opens the dialog to change; the channel field only tells which.
    mChannelText->setFocusPolicy(Qt::NoFocus);
    mShortName->setFocus();
    mShortName->selectAll();
}

Probe CDlgChProp::probe() const {
    const int index = mProbe->currentIndex();
    // The custom row and the preset rows are both read from the fields, so a preset edited after
    // being picked yields the edited values and mPresets stays as it was. Text that doesn't read
    // as a number counts as gain 1 or offset 0.
    if (index >= 0 && index < static_cast<int>(ProbeKind::Custom)) return probePreset(static_cast<ProbeKind>(index));
    return customProbe(decimalNumber(mGain->text()).value_or(1.0), decimalNumber(mOffset->text()).value_or(0.0),
                       mUnit->text().toStdString());
}

// The fields show the probe chosen; they can be typed in only for a custom one.
void CDlgChProp::probeChosen(int index) {
    const bool custom = index >= static_cast<int>(ProbeKind::Custom);
    const std::size_t preset = static_cast<std::size_t>(index - kProbeKindCount);
    // The custom row matches neither branch, so the numbers of the probe chosen before it remain
    // as a starting point for editing. With no row selected (-1) the fields also keep their text,
    // but are disabled.
    if (index >= kProbeKindCount && preset < mPresets.size()) {
        mGain->setText(numberText(mPresets[preset].gain));
        mOffset->setText(numberText(mPresets[preset].offset));
        mUnit->setText(fromUtf8(mPresets[preset].unitText()));
    } else if (!custom && index >= 0) {
        const Probe fixed = probePreset(static_cast<ProbeKind>(index));
        mGain->setText(numberText(fixed.gain));
        mOffset->setText(numberText(fixed.offset));
        mUnit->setText(fromUtf8(fixed.unitText()));
    }
    for (QLineEdit* f : {mGain, mOffset, mUnit}) f->setEnabled(custom);
}
QString CDlgChProp::shortName() const { return mShortName->text(); }
QString CDlgChProp::comment() const { return mComment->text(); }

void CDlgChProp::changeColour() {
    if (mPrompts == nullptr) return;
    // An empty result keeps the present colour.
    if (const std::optional<std::uint32_t> chosen = mPrompts->chooseColour(mColour)) {
        mColour = *chosen;
        update(sampleRect());
    }
}

bool CDlgChProp::checkLength(QLineEdit* field, int limit, TypedLengthLimit::Measure measure) {
    // The limit itself is allowed: a short name of 10 characters passes, 11 do not.
    if (TypedLengthLimit::lengthOf(field->text(), measure) <= limit) return true;
    // The unit's room is bytes of UTF-8; the code page 1250 texts' bytes are their characters.
    const QString text = measure == TypedLengthLimit::Measure::Utf8Bytes
                             ? QStringLiteral("Legfeljebb %1 bájt írható be (egy ékezetes betű vagy a ° 2 bájt).").arg(limit)
                             : QStringLiteral("Legfeljebb %1 karakter írható be.").arg(limit);
    if (mPrompts != nullptr) mPrompts->message(text.toStdString(), MessageIcon::Warning);
    field->setFocus();
    field->selectAll();
    return false;
}

bool CDlgChProp::checkNumber(QLineEdit* field) {
    const std::optional<double> value = decimalNumber(field->text());
    // A disabled field passes because its number comes from a fixed probe. Zero is refused for the
    // gain only, since it would turn every voltage into the same reading; an offset of zero is
    // ordinary.
    if (!field->isEnabled() || (value && (field != mGain || *value != 0.0))) return true;
    if (mPrompts != nullptr) mPrompts->message("Érvénytelen szám.", MessageIcon::Warning);
    field->setFocus();
    field->selectAll();
    return false;
}

void CDlgChProp::accept() {
    // The checks stop at the first failure, so one message appears at a time and the focus stays
    // on the field it concerns. Returning without the base call keeps the dialog open.
    if (!checkLength(mChannelText, kMaxChannelText) || !checkLength(mShortName, kMaxShortName) ||
        !checkLength(mComment, kMaxComment) || !checkNumber(mGain) || !checkNumber(mOffset) ||
        !checkLength(mUnit, static_cast<int>(kProbeUnitBytes), TypedLengthLimit::Measure::Utf8Bytes))
        return;
    QDialog::accept();
}

// Checks nothing itself and reads the widgets as they are at the call.
void CDlgChProp::writeTo(ChannelView& record) const {
    record.setShortName(utf8ToCp1250(mShortName->text().toStdString()));
    record.setComment(utf8ToCp1250(mComment->text().toStdString()));
    record.colour = mColour;
    setProbe(record, probe());
}

void CDlgChProp::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    // Red sits in the lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128, blue
    // 255.
    painter.setBrush(QColor(static_cast<int>(mColour & 0xFF), static_cast<int>((mColour >> 8) & 0xFF),
                            static_cast<int>((mColour >> 16) & 0xFF)));
    painter.drawRect(sampleRect());
}

}  // namespace kvx
