#pragma once

#include <QDialog>

#include "app/widgets/ExportChoice.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kvx {

// "Exportálás": the format and the span of the shown recording to export.
class ExportDialog final : public QDialog {
    Q_OBJECT

public:
    // `cursorsShown`: "Kurzorok között" can be chosen only while the cursors show.
    // `mathOffered`: the math channel is on and the recording holds its
    // sources: its column is offered, on until the user turns it off.
    ExportDialog(bool cursorsShown, bool mathOffered = false, QWidget* parent = nullptr);

    ExportChoice choice() const;

private:
    QComboBox* mFormat = nullptr;
    QCheckBox* mMath = nullptr;  // null when not offered
    QRadioButton* mWhole = nullptr;
    QRadioButton* mScreen = nullptr;
    QRadioButton* mCursors = nullptr;
};

}  // namespace kvx
