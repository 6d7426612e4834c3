#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;
class QTimer;

namespace kvx {

class ObdSession;

// "Élő adatok": the values ticked in the control panel, polled in turn
// through the session's link while the window shows (ObdSession's live
// values): value, unit, minimum and maximum since it opened. Not modal, so
// the panel stays usable beside it; closing it stops the polling. The table
// follows the answers on a short timer that redraws only when one came.
class ObdLiveDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 100;

    explicit ObdLiveDialog(ObdSession& session, QWidget* parent = nullptr);

    QTableWidget* table() const { return mTable; }
    // What the window says when nothing is ticked; empty otherwise.
    QString note() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    ObdSession& mSession;
    QTableWidget* mTable = nullptr;
    QLabel* mNote = nullptr;
    QTimer* mTimer = nullptr;
    std::uint64_t mShownAnswers = 0;
};

}  // namespace kvx
