#include "dtc/widgets/CDTC_Display.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "dtc/TroubleCodeList.h"
#include "platform/Cp1250.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

QString fromCp1250(std::string_view text) { return QString::fromStdString(cp1250ToUtf8(text)); }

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
    mPrint->setEnabled(false);

    setFixedSize(du.size(345, 183));
}

CDTC_Display::~CDTC_Display() {
    mCodes.close();
    mCodes.setObserver(nullptr);
}

void CDTC_Display::setReading(TroubleCodeKind kind, bool afterClear) {
    mKind = kind;
    mAfterClear = afterClear;
}

void CDTC_Display::showEvent(QShowEvent* event) {
    const std::string_view label = countLabel(mKind);
    mKindLabel->setText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    // Every opening: a new, empty list with its two columns, count 0.
    mNoCodeRow = nullptr;
    mList->clear();
    mList->setColumnCount(2);
    mList->setHeaderLabels({QStringLiteral("Hibakód"), QStringLiteral("Leírás")});
    mList->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    mList->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    mList->setColumnWidth(0, kCodeColumnWidth);
    mList->setColumnWidth(1, kDescriptionColumnWidth);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mCodes.setObserver(this);
    mCodes.open();
    QDialog::showEvent(event);
}

void CDTC_Display::done(int result) {
    // The window goes: codes that arrive from now on are dropped.
    mCodes.close();
    QDialog::done(result);
}

void CDTC_Display::rowAppended(std::size_t, const TroubleCodeRow& row) {
    showNoCodeRow(false);  // another control unit's codes after one's answer of none
    auto* item = new QTreeWidgetItem(mList);
    item->setText(0, QString::fromLatin1(row.code.view().data(), static_cast<qsizetype>(row.code.view().size())));
    item->setText(1, fromCp1250(trimmedDescription(row.description)));
}

void CDTC_Display::showNoCodeRow(bool shown) {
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
    if (answered) text = mAfterClear ? kClearedText : "";
    mState->setText(QString::fromUtf8(text));
}

}  // namespace kvx
