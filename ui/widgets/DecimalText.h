#pragma once

#include <QString>

#include <optional>

namespace kvx {

// A number typed in a dialog field, with a decimal comma or point; nothing for
// what is no finite number.
std::optional<double> decimalNumber(const QString& text);
// A number as a dialog field shows it: at most `decimals` places, a decimal
// comma, no trailing zeros ("2,5", "0", "-1,25").
QString decimalText(double value, int decimals);

}  // namespace kvx
