/*
 * Offers the three range modes of a row and applies the picked one. A triggered action goes to
 * choose(), which changes the row through ObdRowRanges and then tells the owner through the
 * callback. Only the custom mode needs input, which comes from a replaceable asker, by default the
 * modal dialog. The menu keeps a reference to the row, so the row must outlive it.
 */
#include "obd/widgets/ObdRangeMenu.h"

#include <QAction>
#include <QActionGroup>

#include "obd/ObdRowRanges.h"
#include "obd/widgets/ObdRangeDialog.h"

namespace kvx {
namespace {

std::optional<ObdRangeMenu::Ends> askWithDialog(const OBDChannel& row, QWidget* parent) {
    ObdRangeDialog dialog(row, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const auto ends = dialog.ends();
    if (!ends) return std::nullopt;
    return ObdRangeMenu::Ends{ends->first, ends->second};
}

}  // namespace

ObdRangeMenu::ObdRangeMenu(OBDChannel& row, std::function<void()> changed, QWidget* parent)
    : QMenu(QStringLiteral("Tartomány"), parent), mRow(row), mChanged(std::move(changed)), mAskEnds(askWithDialog) {
    addSection(QStringLiteral("Tartomány"));
    auto* group = new QActionGroup(this);
    const auto make = [&](const QString& text, ObdRangeMode mode) {
        QAction* a = addAction(text);
        a->setCheckable(true);
        // The mark is set from the row's mode once, while the menu is built.
        a->setChecked(mRow.rangeMode() == mode);
        group->addAction(a);
        // triggered also comes when the action already checked is picked, so "Egyedi…" can be
        // chosen again to type new ends.
        connect(a, &QAction::triggered, this, [this, mode] { choose(mode); });
        return a;
    };
    mCatalogue = make(QStringLiteral("Katalógus"), ObdRangeMode::Catalogue);
    mAutomatic = make(QStringLiteral("Automatikus"), ObdRangeMode::Automatic);
    mCustom = make(QStringLiteral("Egyedi…"), ObdRangeMode::Custom);
}

QAction* ObdRangeMenu::action(ObdRangeMode mode) const {
    switch (mode) {
    case ObdRangeMode::Catalogue: return mCatalogue;
    case ObdRangeMode::Automatic: return mAutomatic;
    case ObdRangeMode::Custom: return mCustom;
    }
    return nullptr;
}

void ObdRangeMenu::choose(ObdRangeMode mode) {
    switch (mode) {
    case ObdRangeMode::Catalogue:
        ObdRowRanges::chooseCatalogue(mRow);
        break;
    case ObdRangeMode::Automatic:
        ObdRowRanges::chooseAutomatic(mRow);
        break;
    case ObdRangeMode::Custom: {
        const std::optional<Ends> ends = mAskEnds(mRow, parentWidget());
        // Giving up, or ends that chooseCustom() turns down, leaves here without the callback.
        if (!ends || !ObdRowRanges::chooseCustom(mRow, ends->lower, ends->upper)) return;
        break;
    }
    }
    if (mChanged) mChanged();
}

}  // namespace kvx
