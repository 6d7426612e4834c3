/*
 * Shows a diagnosis it only reads. The constructor places the fixed captions and empty value
 * labels; refresh() fills them and rebuilds the table from the diagnosis as it is at that moment.
 * Showing the dialog refreshes it once, and after that it changes only when refresh() is called
 * from outside, as it has no timer of its own. While the status is unknown, one label says so and
 * the rest stays empty.
 */
#include "obd/widgets/ReadinessDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "obd/ReadinessMonitor.h"
#include "obd/VehicleDiagnosis.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

// The length is passed along because a string_view need not end in a NUL.
QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The parent owns the label. Only the labels that refresh() fills get an object name; the captions
// go without.
QLabel* makeLabel(const QString& text, const QRect& geometry, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

ReadinessDialog::ReadinessDialog(const VehicleDiagnosis& diagnosis, QWidget* parent)
    : QDialog(parent), mDiagnosis(diagnosis) {
    setObjectName(QStringLiteral("readinessDialog"));
    setWindowTitle(QStringLiteral("Készenléti tesztek"));
    setFont(programFont(kFontDialog, 80));
    setModal(true);
    // The units are taken from the dialog's font, so setFont() has to come first; otherwise all
    // positions below would be scaled to another font.
    const DialogUnits du(font());

    makeLabel(QStringLiteral("Hibajelző lámpa (MIL):"), du.rect(7, 8, 90, 8), this);
    mMil = makeLabel(QString(), du.rect(100, 8, 120, 8), this, "readinessMil");
    makeLabel(QStringLiteral("Tárolt hibakódok száma:"), du.rect(7, 20, 90, 8), this);
    mCount = makeLabel(QString(), du.rect(100, 20, 120, 8), this, "readinessCodeCount");
    makeLabel(QStringLiteral("Motor:"), du.rect(7, 32, 90, 8), this);
    mEngine = makeLabel(QString(), du.rect(100, 32, 150, 8), this, "readinessEngine");

    mTable = new QTreeWidget(this);
    mTable->setObjectName(QStringLiteral("readinessTable"));
    // Positions are in dialog units, with no layout: 7 + 281 leaves a margin of 7 at the right of
    // the 295 wide dialog. A wider table needs a wider setFixedSize() below.
    mTable->setGeometry(du.rect(7, 46, 281, 150));
    mTable->setRootIsDecorated(false);
    mTable->setUniformRowHeights(true);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setColumnCount(3);
    mTable->setHeaderLabels({QStringLiteral("Teszt"), QStringLiteral("Törlés óta"), QStringLiteral("Ebben a menetciklusban")});
    mTable->header()->setStretchLastSection(true);
    mTable->setColumnWidth(0, du.x(130));
    mTable->setColumnWidth(1, du.x(62));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("readinessOk"));
    ok->setGeometry(du.rect(122, 203, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.size(295, 224));
}

void ReadinessDialog::showEvent(QShowEvent* event) {
    // Filled before the base class handles the event, so the dialog does not open with old or
    // empty texts.
    refresh();
    QDialog::showEvent(event);
}

void ReadinessDialog::refresh() {
    const VehicleDiagnosis& d = mDiagnosis;
    // Deletes the old rows in either case, so a diagnosis that is no longer known leaves none
    // behind.
    mTable->clear();
    if (!d.statusKnown) {
        const QString reading = QString::fromUtf8(kReadingText);
        mMil->setText(reading);
        mCount->clear();
        mEngine->clear();
        return;
    }
    mMil->setText(d.mil ? QStringLiteral("világít") : QStringLiteral("nem világít"));
    mCount->setText(QString::number(d.codeCount));
    mEngine->setText(d.compressionIgnition ? QStringLiteral("kompressziós gyújtású (dízel)")
                                           : QStringLiteral("szikragyújtású (benzin)"));
    for (const ReadinessRow& row : d.readiness) {
        // Creating the item with the table as parent appends it, so the rows keep the order of
        // d.readiness.
        auto* item = new QTreeWidgetItem(mTable);
        item->setText(0, utf8(readiness::monitorLabel(row.monitor)));
        item->setText(1, utf8(readiness::statusLabel(row.status)));
        item->setText(2, row.thisCycle ? utf8(readiness::statusLabel(*row.thisCycle)) : QStringLiteral("–"));
        // An incomplete monitor is what the user looks for.
        for (int column = 1; column < 3; ++column) {
            // thisCycle may be empty, and an empty optional is equal to no status, so a cell with
            // the dash is never coloured.
            const bool incomplete = column == 1 ? row.status == MonitorStatus::Incomplete
                                                : row.thisCycle == MonitorStatus::Incomplete;
            if (incomplete) item->setForeground(column, QColor(0xB0, 0x30, 0x00));
        }
    }
}

}  // namespace kvx
