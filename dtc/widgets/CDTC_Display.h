#pragma once

#include <QDialog>

#include "dtc/TroubleCodeListObserver.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kvx {

class TroubleCodeList;

// The modal "Hibakódok" dialog: the trouble codes of one reading, one row per
// code in arrival order, with the count of listed codes. Every opening starts
// with an empty list; codes arrive through the TroubleCodeList while it is
// open (the modal loop keeps serving the OBD notifications). Until the answer
// the count is empty and the state beside it says "Olvasás…"; a reading the
// link gave up on says "A hibakódok olvasása nem sikerült.", so neither reads
// as "no stored codes".
//
// OK closes the dialog whatever the count: with more than 100 codes the count
// field is out of its 0..100 range, but refusing to close would only trap the
// user with a list that cannot get shorter.
class CDTC_Display final : public QDialog, private TroubleCodeListObserver {
    Q_OBJECT

public:
    static constexpr int kCodeColumnWidth = 50;
    static constexpr int kDescriptionColumnWidth = 440;
    static constexpr const char* kReadingText = "Olvasás…";
    static constexpr const char* kFailedText = "A hibakódok olvasása nem sikerült.";

    // `codes` must outlive the dialog.
    CDTC_Display(TroubleCodeList& codes, QWidget* parent = nullptr);
    ~CDTC_Display() override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowAppended(std::size_t index, const TroubleCodeRow& row) override;
    void fieldsChanged() override;

    TroubleCodeList& mCodes;
    QLineEdit* mCount = nullptr;
    QLabel* mState = nullptr;
    QTreeWidget* mList = nullptr;
    QPushButton* mOk = nullptr;
    QPushButton* mPrint = nullptr;
};

}  // namespace kvx
