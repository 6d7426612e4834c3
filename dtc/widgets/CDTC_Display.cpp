/*
 * Shows one reading of trouble codes as a table filled by callbacks from the list it observes. The
 * constructor lays out the fixed-size window; each opening empties the table, registers the dialog
 * as observer and only then opens the list. From there rows arrive one by one, while the count,
 * the state text and the freeze frame are read back from the list when it reports a change. Ending
 * the dialog closes the list, and destruction also withdraws the observer.
 */
#include "dtc/widgets/CDTC_Display.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <utility>

#include "dtc/EcuText.h"
#include "dtc/TroubleCodeList.h"
#include "platform/Cp1250.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

QString fromCp1250(std::string_view text) { return QString::fromStdString(cp1250ToUtf8(text)); }

QString fromLatin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// "Motor fordulatszám: 2150 1/min": the catalogue's description without its full stop, the value and its unit.
QString freezeFrameLine(const FreezeFrameValue& value) {
    // The description wins over the name; if the chosen text is empty after trimming and dropping
    // one full stop, the PID in two hex digits stands in, so 0x0c reads "PID 0C".
    QString name = fromCp1250(value.description.empty() ? value.name : value.description).trimmed();
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    if (name.isEmpty()) name = QStringLiteral("PID %1").arg(value.pid, 2, 16, QLatin1Char('0')).toUpper();
    QString line = name + QStringLiteral(": ") + fromCp1250(value.text.view()).trimmed();
    if (!value.unit.empty()) line += QLatin1Char(' ') + fromCp1250(value.unit);
    return line;
}

}  // namespace

CDTC_Display::CDTC_Display(TroubleCodeList& codes, QWidget* parent) : QDialog(parent), mCodes(codes) {
    setObjectName(QStringLiteral("troubleCodeDialog"));
    setWindowTitle(QStringLiteral("Hibakódok"));
    setFont(programFont(kFontDialog, 80));
    setModal(true);
    const DialogUnits du(font());

    mKindLabel = new QLabel(this);
    mKindLabel->setObjectName(QStringLiteral("troubleCodeKind"));
    // As wide as the longest of the kinds' labels, which this font draws wider than the template's.
    QRect labelRect = du.rect(7, 14, 78, 8);
    // Measured over the three kinds together because the label's text changes between openings
    // while its geometry is set just once.
    for (TroubleCodeKind kind : {TroubleCodeKind::Stored, TroubleCodeKind::Pending, TroubleCodeKind::Permanent}) {
        const std::string_view text = countLabel(kind);
        const int width = mKindLabel->fontMetrics().horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        labelRect.setWidth(qMax(labelRect.width(), width + 2));
    }
    mKindLabel->setGeometry(labelRect);

    mCount = new QLineEdit(this);
    mCount->setObjectName(QStringLiteral("troubleCodeCount"));
    // Past the label, which may have grown beyond its place.
    QRect countRect = du.rect(91, 11, 40, 14);
    // moveLeft keeps the field's width, whereas setLeft on the state label below moves only the
    // left edge and so narrows it.
    countRect.moveLeft(qMax(countRect.left(), labelRect.right() + du.x(3)));
    mCount->setGeometry(countRect);
    mCount->setReadOnly(true);
    mCount->setValidator(new QIntValidator(0, 999999, mCount));

    mState = new QLabel(this);
    mState->setObjectName(QStringLiteral("troubleCodeState"));
    QRect stateRect = du.rect(137, 14, 201, 8);
    stateRect.setLeft(countRect.right() + du.x(6));
    mState->setGeometry(stateRect);

    mList = new QTreeWidget(this);
    mList->setObjectName(QStringLiteral("troubleCodeList"));
    mList->setGeometry(du.rect(7, 34, 331, 115));
    mList->setRootIsDecorated(false);
    mList->setItemsExpandable(false);
    mList->setUniformRowHeights(true);
    mList->setSortingEnabled(false);
    mList->header()->setStretchLastSection(false);

    mOk = new QPushButton(QStringLiteral("OK"), this);
    mOk->setObjectName(QStringLiteral("troubleCodeOk"));
    mOk->setGeometry(du.rect(147, 162, 50, 14));
    mOk->setDefault(true);
    connect(mOk, &QPushButton::clicked, this, &QDialog::accept);

    mPrint = new QPushButton(QStringLiteral("Nyomtat"), this);
    mPrint->setObjectName(QStringLiteral("troubleCodePrint"));
    mPrint->setGeometry(du.rect(7, 162, 50, 14));
    mPrint->setAutoDefault(false);
    mPrint->setEnabled(false);
    connect(mPrint, &QPushButton::clicked, this, [this] {
        if (mPrintAction) mPrintAction();
    });

    setFixedSize(du.size(345, 183));
}

// The list outlives the dialog, so it must not keep a pointer to it; closing here also covers a
// dialog destroyed without passing through done().
CDTC_Display::~CDTC_Display() {
    mCodes.close();
    mCodes.setObserver(nullptr);
}

// Only stores the values: the kind's label is set at the next show, the clear flag is read
// whenever fieldsChanged() runs, so call this before opening.
void CDTC_Display::setReading(TroubleCodeKind kind, bool afterClear) {
    mKind = kind;
    mAfterClear = afterClear;
}

void CDTC_Display::setPrintAction(std::function<void()> action) {
    mPrintAction = std::move(action);
    mPrint->setEnabled(static_cast<bool>(mPrintAction));
}

void CDTC_Display::showEvent(QShowEvent* event) {
    const std::string_view label = countLabel(mKind);
    mKindLabel->setText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    // Every opening: a new, empty list with its two columns, count 0.
    mNoCodeRow = nullptr;
    // clear() deletes the rows, the "no codes" row included, which is why its pointer was just
    // reset without a delete of its own.
    mList->clear();
    mList->setColumnCount(3);
    mList->setHeaderLabels({QStringLiteral("Hibakód"), QStringLiteral("Egység"), QStringLiteral("Leírás")});
    for (int column = 0; column < 3; ++column)
        mList->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    mList->setColumnWidth(kCodeColumn, kCodeColumnWidth);
    mList->setColumnWidth(kUnitColumn, kUnitColumnWidth);
    mList->setColumnWidth(kDescriptionColumn, kDescriptionColumnWidth);
    // Hidden again at each opening, since an earlier reading may have shown it.
    mList->setColumnHidden(kUnitColumn, true);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Registered once the columns are ready and before open(), so a notification sent from open()
    // onwards finds an empty, prepared table.
    mCodes.setObserver(this);
    mCodes.open();
    QDialog::showEvent(event);
}

// accept() and reject() both end here, so OK and Escape close the list alike.
void CDTC_Display::done(int result) {
    // The window goes: codes that arrive from now on are dropped.
    mCodes.close();
    QDialog::done(result);
}

void CDTC_Display::rowAppended(std::size_t, const TroubleCodeRow& row) {
    showNoCodeRow(false);  // another control unit's codes after one's answer of none
    auto* item = new QTreeWidgetItem(mList);
    item->setText(kCodeColumn, fromLatin1(row.code.view()));
    item->setText(kUnitColumn, fromLatin1(ecuText(row.ecu).view()));
    item->setText(kDescriptionColumn, fromCp1250(trimmedDescription(row.description)));
    // Several units can only be told apart by their headers.
    if (row.ecu != 0) mList->setColumnHidden(kUnitColumn, false);
    // The frame may have arrived before its row did, so a new row is checked too, not just on
    // freezeFrameChanged().
    showFreezeFrame(item);
}

void CDTC_Display::freezeFrameChanged() {
    for (int i = 0; i < mList->topLevelItemCount(); ++i) showFreezeFrame(mList->topLevelItem(i));
}

void CDTC_Display::showFreezeFrame(QTreeWidgetItem* item) {
    if (item == mNoCodeRow) return;
    // The children are rebuilt from nothing, so repeated calls add no duplicates and a row the
    // frame no longer matches loses its values; takeChildren() hands over ownership, hence the
    // delete.
    qDeleteAll(item->takeChildren());
    const FreezeFrame& frame = mCodes.freezeFrame();
    if (!frame.code || fromLatin1(frame.code->view()) != item->text(kCodeColumn) || frame.values.empty()) return;
    auto* title = new QTreeWidgetItem(item);
    title->setText(kDescriptionColumn, QString::fromUtf8(kFreezeFrameText));
    for (const FreezeFrameValue& value : frame.values) {
        auto* child = new QTreeWidgetItem(item);
        child->setText(kDescriptionColumn, freezeFrameLine(value));
    }
    item->setExpanded(true);
}

void CDTC_Display::showNoCodeRow(bool shown) {
    // Without this check a second show would add another row and lose the pointer to the first.
    if (shown == (mNoCodeRow != nullptr)) return;
    if (!shown) {
        delete mNoCodeRow;
        mNoCodeRow = nullptr;
        return;
    }
    mNoCodeRow = new QTreeWidgetItem(mList);
    mNoCodeRow->setText(0, QString::fromUtf8(kNoCodeText));
    mNoCodeRow->setFirstColumnSpanned(true);
    mNoCodeRow->setFlags(Qt::ItemIsEnabled);
}

void CDTC_Display::fieldsChanged() {
    const TroubleCodeList::ReadState state = mCodes.readState();
    const bool answered = state == TroubleCodeList::ReadState::Answered;
    mCount->setText(answered ? QString::number(mCodes.count()) : QString());
    showNoCodeRow(answered && mCodes.count() == 0);
    const char* text = state == TroubleCodeList::ReadState::Failed ? kFailedText : kReadingText;
    // The cleared message needs an answer: a failed reading after a clear keeps the failure text.
    if (answered) text = mAfterClear ? kClearedText : "";
    mState->setText(QString::fromUtf8(text));
}

}  // namespace kvx
