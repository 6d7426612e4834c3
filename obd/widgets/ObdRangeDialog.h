#pragma once

#include <QDialog>

#include <optional>

#include "acquisition/OBDChannel.h"

class QLineEdit;
class QPushButton;

namespace kvx {

// "Egyedi tartomány": the lower and upper end of an OBD row, typed in the
// row's unit; OK only while both are numbers (a decimal comma or point) and
// the lower is below the upper. Opens with the ends the row shows.
class ObdRangeDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ObdRangeDialog(const OBDChannel& row, QWidget* parent = nullptr);

    QLineEdit* lowerField() const { return mLower; }
    QLineEdit* upperField() const { return mUpper; }
    // Both ends when they are valid.
    std::optional<std::pair<double, double>> ends() const;

private:
    void check();

    QLineEdit* mLower;
    QLineEdit* mUpper;
    QPushButton* mOk = nullptr;
};

}  // namespace kvx
