#pragma once

#include <QDialog>

#include <functional>

#include "dtc/TroubleCodeKind.h"
#include "dtc/TroubleCodeListObserver.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvx {

class TroubleCodeList;

// The modal "Hibakódok" dialog: the trouble codes of one reading, one row per
// code in arrival order, with the count of listed codes and a label that says
// which kind they are. Every opening starts with an empty list; codes arrive
// through the TroubleCodeList while it is open (the modal loop keeps serving
// the OBD notifications). Until the answer the count is empty and the state
// beside it says "Olvasás…"; a reading the link or the interpreter gave up on
// says "A hibakódok olvasása nem sikerült.", so neither reads as "no stored
// codes". An answer of no codes is the one row "Nincs hibakód"; the reading
// that follows a clear says "A hibakódok törölve." once answered.
//
// OK closes the dialog whatever the count: with more than 100 codes the count
// field is out of its 0..100 range, but refusing to close would only trap the
// user with a list that cannot get shorter.
class CDTC_Display final : public QDialog, private TroubleCodeListObserver {
    Q_OBJECT

public:
    // Code, the unit that reported it (hidden while no answer carried a
    // header), description; the freeze frame's values as the children of its code's row.
    static constexpr int kCodeColumn = 0;
    static constexpr int kUnitColumn = 1;
    static constexpr int kDescriptionColumn = 2;
    static constexpr int kCodeColumnWidth = 50;
    static constexpr int kUnitColumnWidth = 60;
    static constexpr int kDescriptionColumnWidth = 440;
    static constexpr const char* kReadingText = "Olvasás…";
    static constexpr const char* kFailedText = "A hibakódok olvasása nem sikerült.";
    static constexpr const char* kClearedText = "A hibakódok törölve.";
    static constexpr const char* kNoCodeText = "Nincs hibakód";
    static constexpr const char* kFreezeFrameText = "Rögzített adatok (freeze frame):";

    // `codes` must outlive the dialog.
    CDTC_Display(TroubleCodeList& codes, QWidget* parent = nullptr);
    ~CDTC_Display() override;

    // What the next openings show: the kind of codes, and whether the reading
    // follows a clear. Stored codes, no clear, until told otherwise.
    void setReading(TroubleCodeKind kind, bool afterClear = false);
    TroubleCodeKind kind() const { return mKind; }

    // What "Nyomtat" does; the button is enabled while it has an action.
    void setPrintAction(std::function<void()> action);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowAppended(std::size_t index, const TroubleCodeRow& row) override;
    void fieldsChanged() override;
    void freezeFrameChanged() override;
    void showNoCodeRow(bool shown);
    // The frame's values under `item` when it is the frame's code, nothing otherwise.
    void showFreezeFrame(QTreeWidgetItem* item);

    TroubleCodeList& mCodes;
    TroubleCodeKind mKind = TroubleCodeKind::Stored;
    bool mAfterClear = false;
    QLabel* mKindLabel = nullptr;
    QTreeWidgetItem* mNoCodeRow = nullptr;  // owned by mList while shown
    QLineEdit* mCount = nullptr;
    QLabel* mState = nullptr;
    QTreeWidget* mList = nullptr;
    QPushButton* mOk = nullptr;
    QPushButton* mPrint = nullptr;
    std::function<void()> mPrintAction;
};

}  // namespace kvx
