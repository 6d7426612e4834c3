#pragma once

#include <QDialog>

#include "app/widgets/ExportChoice.h"

class QComboBox;
class QRadioButton;

namespace kvx {

// "Exportálás": the format and the span of the shown recording to export.
class ExportDialog final : public QDialog {
    Q_OBJECT

public:
    // `cursorsShown`: "Kurzorok között" can be chosen only while the cursors show.
    ExportDialog(bool cursorsShown, QWidget* parent = nullptr);

    ExportChoice choice() const;

private:
    QComboBox* mFormat = nullptr;
    QRadioButton* mWhole = nullptr;
    QRadioButton* mScreen = nullptr;
    QRadioButton* mCursors = nullptr;
};

}  // namespace kvx
