/*
 * Fills a table with one line per ticked catalogue value and keeps it in step with the session's
 * polling. Showing the window starts the session's live values, builds the table from the rows the
 * session then holds, and starts the timer. Each tick goes to refresh(), which reads those same
 * rows in the same order, so table line and session row are matched by position alone. Hiding the
 * window stops both timer and polling; the next show builds everything anew.
 */
#include "obd/widgets/ObdLiveDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <vector>

#include "obd/ObdCatalogue.h"
#include "obd/ObdSession.h"
#include "platform/Cp1250.h"

namespace kvx {

namespace {

QString fromCp1250(std::string_view text) { return QString::fromStdString(cp1250ToUtf8(text)); }

QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The order is the order of the table's columns and header labels; kColumns comes last so that it
// equals their count, 5.
enum Column { kName, kValue, kUnit, kMinimum, kMaximum, kColumns };

}  // namespace

ObdLiveDialog::ObdLiveDialog(ObdSession& session, QWidget* parent) : QDialog(parent), mSession(session) {
    setObjectName(QStringLiteral("obdLiveValues"));
    setWindowTitle(QStringLiteral("Élő adatok"));
    setModal(false);
    mTable = new QTableWidget(0, kColumns, this);
    mTable->setObjectName(QStringLiteral("obdLiveTable"));
    mTable->setHorizontalHeaderLabels({QStringLiteral("Paraméter"), QStringLiteral("Érték"), QStringLiteral("Egység"),
                                       QStringLiteral("Minimum"), QStringLiteral("Maximum")});
    mTable->verticalHeader()->hide();
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    mNote = new QLabel(this);
    mNote->setObjectName(QStringLiteral("obdLiveNote"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTable);
    layout->addWidget(mNote);
    resize(560, 320);
    mTimer = new QTimer(this);
    mTimer->setInterval(kRefreshMs);
    connect(mTimer, &QTimer::timeout, this, [this] { refresh(); });
}

QString ObdLiveDialog::note() const { return mNote->text(); }

void ObdLiveDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const ObdInterfaceModel& model = mSession.model();
    std::vector<const ObdCatalogueItem*> ticked;
    const auto items = obdcatalogue::items();
    // The index is shared by the catalogue and the model's tick marks. Items are taken in
    // catalogue order until kMaxRows are found, so ticked ones beyond that are left out. Ticks
    // changed while the window is open count only at its next show.
    for (std::size_t i = 0; i < items.size() && ticked.size() < ObdLiveValues::kMaxRows; ++i)
        if (model.itemChecked(i)) ticked.push_back(&items[i]);
    mSession.startLiveValues(ticked);
    mNote->setText(ticked.empty() ? QStringLiteral("Nincs kijelölt paraméter: jelölje ki őket a kezelőpulton.") : QString());
    mTable->setRowCount(static_cast<int>(mSession.liveValues().rows().size()));
    int row = 0;
    for (const ObdLiveValues::Row& value : mSession.liveValues().rows()) {
        mTable->setItem(row, kName, new QTableWidgetItem(fromCp1250(value.item->label.view())));
        mTable->setItem(row, kUnit, new QTableWidgetItem(fromCp1250(value.item->unit.view())));
        for (const int column : {kValue, kMinimum, kMaximum}) {
            // The dash stays until the row's first answer. setItem() deletes the cell it replaces,
            // so showing the window again also clears the old numbers.
            auto* cell = new QTableWidgetItem(QStringLiteral("–"));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            mTable->setItem(row, column, cell);
        }
        ++row;
    }
    mShownAnswers = 0;
    mTimer->start();
}

void ObdLiveDialog::hideEvent(QHideEvent* event) {
    // The timer stops before the live values do, so no tick redraws the table from a stopped poll.
    mTimer->stop();
    mSession.stopLiveValues();
    QDialog::hideEvent(event);
}

void ObdLiveDialog::refresh() {
    std::uint64_t answers = 0;
    // The sum over the rows serves as a change mark: with 3 and 2 answers it is 5, and one more
    // from either row makes it 6 and lets the redraw through.
    for (const ObdLiveValues::Row& value : mSession.liveValues().rows()) answers += value.answers;
    if (answers == mShownAnswers) return;
    mShownAnswers = answers;
    int row = 0;
    for (const ObdLiveValues::Row& value : mSession.liveValues().rows()) {
        if (row >= mTable->rowCount()) break;
        if (value.answers > 0) {
            const int decimals = value.item->decimals;
            // A value with fixedRow set shows its own text instead of a number; minimum and
            // maximum are written as numbers either way.
            mTable->item(row, kValue)->setText(value.last.fixedRow ? fromCp1250(value.last.textView())
                                                                   : number(value.last.value, decimals));
            mTable->item(row, kMinimum)->setText(number(value.minimum, decimals));
            mTable->item(row, kMaximum)->setText(number(value.maximum, decimals));
        }
        ++row;
    }
}

}  // namespace kvx
