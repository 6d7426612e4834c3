/*
 * Turns comma-decimal field text into doubles and back, whatever the locale.
 */
#include "ui/widgets/DecimalText.h"

#include <cmath>

namespace kvx {

std::optional<double> decimalNumber(const QString& text) {
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString decimalText(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // Without this check, 100 at zero decimals would shrink to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // -0.04 at one decimal gives "-0.0", trimmed to "-0".
    if (text == QStringLiteral("-0")) text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

}  // namespace kvx
