#pragma once

#include <QMenu>

#include <functional>
#include <optional>

#include "acquisition/OBDChannel.h"

class QAction;

namespace kvx {

// The "Tartomány" menu of one OBD value row (a right click on its label
// box): "Katalógus", "Automatikus" and "Egyedi…", the row's mode checked.
// Choosing one sets the row's range through ObdRowRanges and calls `changed`.
class ObdRangeMenu final : public QMenu {
    Q_OBJECT

public:
    // The typed ends, lower then upper; nothing when the user gave up.
    struct Ends {
        double lower = 0.0;
        double upper = 0.0;
    };
    using EndsAsker = std::function<std::optional<Ends>(const OBDChannel& row, QWidget* parent)>;

    ObdRangeMenu(OBDChannel& row, std::function<void()> changed, QWidget* parent = nullptr);

    QAction* action(ObdRangeMode mode) const;
    // Replaces the ends dialog (tests).
    void setEndsAsker(EndsAsker asker) { mAskEnds = std::move(asker); }

private:
    void choose(ObdRangeMode mode);

    OBDChannel& mRow;
    std::function<void()> mChanged;
    EndsAsker mAskEnds;
    QAction* mCatalogue;
    QAction* mAutomatic;
    QAction* mCustom;
};

}  // namespace kvx
