/*
 * Asks for two numbers and keeps OK in step with them. Both fields start with the ends from
 * shownRange(), and every edit runs check(), which enables OK by asking ends(). The caller reads
 * the result from the same ends(), so the button and the result follow one rule.
 */
#include "obd/widgets/ObdRangeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Cp1250.h"
#include "ui/widgets/DecimalText.h"

namespace kvx {

ObdRangeDialog::ObdRangeDialog(const OBDChannel& row, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Egyedi tartomány"));
    const QString unit = QString::fromStdString(cp1250ToUtf8(obdText(row.definition().unit)));
    const ObdRowRange shown = row.shownRange();
    mLower = new QLineEdit(QString::number(shown.lower, 'g', 10), this);
    mUpper = new QLineEdit(QString::number(shown.upper, 'g', 10), this);
    auto* form = new QFormLayout(this);
    // A unit of blanks only adds nothing; "km/h" gives "Felső határ (km/h):".
    const QString suffix = unit.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit.trimmed());
    form->addRow(QStringLiteral("Felső határ") + suffix + QLatin1Char(':'), mUpper);
    form->addRow(QStringLiteral("Alsó határ") + suffix + QLatin1Char(':'), mLower);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégse"));
    mOk = buttons->button(QDialogButtonBox::Ok);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mLower, &QLineEdit::textChanged, this, &ObdRangeDialog::check);
    connect(mUpper, &QLineEdit::textChanged, this, &ObdRangeDialog::check);
    // The fields got their texts before the signals were connected, so the first check is made by
    // hand, after mOk is set.
    check();
}

std::optional<std::pair<double, double>> ObdRangeDialog::ends() const {
    const auto lower = decimalNumber(mLower->text());
    const auto upper = decimalNumber(mUpper->text());
    // Equal ends are refused too: 5 and 5 give nothing, 5 and 5.1 pass.
    if (!lower || !upper || !(*lower < *upper)) return std::nullopt;
    return std::pair{*lower, *upper};
}

void ObdRangeDialog::check() { mOk->setEnabled(ends().has_value()); }

}  // namespace kvx
