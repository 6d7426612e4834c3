/*
 * Runs the modal control panel of the OBD interface: clicks become calls on the request object,
 * while the enabled states, ticks, MIL icon and status line are redrawn from the interface model
 * and the identity fields from the diagnosis. News comes in through statusChanged,
 * controlsChanged, diagnosisChanged and appendLog, which also cope with a hidden panel; showEvent
 * then brings the fields up to date. The code readings send their requests first and then stay in
 * a nested dialog until it is closed. Closing by accept or reject ends in done, which drops ticks
 * that were not applied.
 */
#include "obd/widgets/COBDCmdDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "device/LoggerContract.h"
#include "dtc/TroubleCodeRequests.h"
#include "dtc/widgets/CDTC_Display.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdPanelRequests.h"
#include "obd/ObdStatusTexts.h"
#include "obd/VehicleDiagnosis.h"
#include "obd/widgets/DiagnosisReportActions.h"
#include "obd/widgets/PanelIconButton.h"
#include "obd/widgets/ReadinessDialog.h"
#include "platform/Cp1250.h"
#include "platform/Prompts.h"
#include "platform/WorkerEvents.h"
#include "ui/widgets/ButtonIcons.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

// Qt gives wheel turns in eighths of a degree, so a usual 15 degree notch arrives as 120.
constexpr int kWheelStep = 120;

const QString kPanelFont = QStringLiteral("MS Sans Serif");
const QString kItemFont = QStringLiteral("Times New Roman");

// The position in this table is the protocol number: setProtocol sends the list's current index as
// it is, so the entries must stay in order and without gaps.
const char* const kProtocolNames[] = {
    "0: Automatikus",
    "1: SAE J1850 PWM (41.6 Kbaud)",
    "2: SAE J1850 VPW (10.4 Kbaud)",
    "3: ISO 9141-2 (5 baud init)",
    "4: ISO 14230-4 KWP (5 baud init)",
    "5: ISO 14230-4 KWP (fast init)",
    "6: ISO 15765-4 CAN (11 bit ID, 500 Kbaud)",
    "7: ISO 15765-4 CAN (29 bit ID, 500 Kbaud)",
    "8: ISO 15765-4 CAN (11 bit ID, 250 Kbaud)",
    "9: ISO 15765-4 CAN (29 bit ID, 250 Kbaud)",
};

// Model, catalogue and log texts are CP1250 bytes; they pass through UTF-8 on their way to a
// QString.
QString fromCp1250(std::string_view text) { return QString::fromStdString(cp1250ToUtf8(text)); }

// The interpreter ends its lines with CR (and CR LF); the log shows each as one line break.
QString logText(std::string_view cp1250) {
    QString text = fromCp1250(cp1250);
    // The pair must go first. Replacing single CRs first would turn CR LF into two line breaks; in
    // this order "A\r\nB\rC" becomes three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QLabel* makeLabel(const QString& text, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

// The row of big buttons: an icon above up to three caption lines. Taller than
// the original's 45 units, so the icon and all three lines fit inside the
// button in Liberation Sans and in DejaVu Sans.
namespace {
constexpr int kBigButtonTop = 24;
constexpr int kBigButtonHeight = 55;
}  // namespace

COBDCmdDlg::COBDCmdDlg(Parts parts, QWidget* parent)
    : QDialog(parent),
      mModel(parts.model),
      mRequests(parts.requests),
      mPrompts(parts.prompts),
      mEvents(parts.events),
      mDiagnosis(parts.diagnosis),
      mCodeDialog(std::make_unique<CDTC_Display>(parts.troubleCodes, this)),
      mReport(std::make_unique<DiagnosisReportActions>(parts.prompts, parts.troubleCodes)) {
    // Without a diagnosis there is no readiness dialog either; the slots and refreshControls test
    // for that.
    if (mDiagnosis) mReadinessDialog = std::make_unique<ReadinessDialog>(*mDiagnosis, this);
    setObjectName(QStringLiteral("obdPanel"));
    setWindowTitle(QStringLiteral("OBD kezelőpult"));
    // The font must be set before any DialogUnits is made from font(), as the units are measured
    // from it; a later change would leave the controls at the old scale.
    setFont(programFont(kPanelFont, 80));
    setModal(true);
    const DialogUnits du(font());
    // Kept for scaledX and scaledY, which createControls and createItems already use, so both
    // values must be set before these calls.
    mBaseWidth = du.baseWidth();
    mBaseHeight = du.baseHeight();
    createControls();
    createItems();
    // The list's own reading counts as well: it is kept before the report is made.
    mCodeDialog->setPrintAction([this] {
        mReport->keepReading(mCodeDialog->kind());
        mReport->print();
    });
    // The whole template, so the command column on the right is inside the window.
    setFixedSize(DialogUnits(font()).size(542, 350));
}

// The two dialogs held by unique_ptr also have this panel as their Qt parent. Members are
// destroyed before the QDialog base, and a deleted child takes itself off its parent's list, so
// each dialog is deleted just once.
COBDCmdDlg::~COBDCmdDlg() = default;

void COBDCmdDlg::setReportSource(const DiagnosisReportSource* source) { mReport->setSource(source); }

// Creates the fixed controls and connects them. The widgets are children of the panel, which
// deletes them, so the members are plain pointers. Siblings created later lie above earlier ones,
// so the order of creation matters wherever they overlap.
void COBDCmdDlg::createControls() {
    const DialogUnits du(font());
    // The group box first: the catalogue's check boxes and scroll bar lie over it.
    mGroup = new QGroupBox(QStringLiteral("Adatblokk választás"), this);
    mGroup->setGeometry(du.rect(7, 96, 302, 227));

    makeLabel(QStringLiteral("OBD protokoll:"), du.rect(7, 10, 47, 8), this);
    mProtocols = new QComboBox(this);
    mProtocols->setObjectName(QStringLiteral("obdProtocolList"));
    mProtocols->setGeometry(du.rect(65, 8, 166, 12));
    for (const char* name : kProtocolNames) mProtocols->addItem(QString::fromUtf8(name));

    auto button = [this](const char* name, const QString& caption, const IconButtonLook& look, const QRect& rect) {
        CIconButton* b = makeIconButton(caption, look, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(rect);
        // Push buttons in a QDialog are auto-default, so Enter would press the one that has the
        // focus. With this off, Enter stays with mSend, the dialog's default button.
        b->setAutoDefault(false);
        return b;
    };
    using P = CIconButton;
    mSetProtocol = button("obdSetProtocol", QStringLiteral("Beállít"),
                          {buttonicon::kSet, P::kIconLeft, QStringLiteral("A kiválasztott OBD protokoll beállítása")},
                          du.rect(259, 7, 50, 15));
    mConnect = button("obdConnect", QStringLiteral("Csatlakozás"),
                      {buttonicon::kConnect, P::kIconAbove, QStringLiteral("Csatlakozás a járműhöz.")}, du.rect(7, kBigButtonTop, 50, kBigButtonHeight));
    mDisconnect = button("obdDisconnect", QStringLiteral("Kapcsolat\nbontása"),
                         {buttonicon::kDisconnect, P::kIconAbove, QStringLiteral("Kapcsolat bontása.")},
                         du.rect(70, kBigButtonTop, 50, kBigButtonHeight));
    mReadStored = button("obdReadStored", QStringLiteral("Hibakódok\nolvasása\nMode 3."),
                         {buttonicon::kMilOff, P::kIconAbove, QStringLiteral("Állandó hibakódok olvasása. (Mode 3.)")},
                         du.rect(133, kBigButtonTop, 50, kBigButtonHeight));
    mReadPending = button("obdReadPending", QStringLiteral("Hibakódok\nolvasása\nMode 7."),
                          {buttonicon::kMilOn, P::kIconAbove, QStringLiteral("Függő (még nem megerősített) hibakódok olvasása. (Mode 7.)")},
                          du.rect(196, kBigButtonTop, 50, kBigButtonHeight));
    mClearCodes = button("obdClearCodes", QStringLiteral("Hibakódok\ntörlése"),
                         {buttonicon::kClearCodes, P::kIconAbove, QStringLiteral("Hibakódok törlése. (Mode 3.)")},
                         du.rect(259, kBigButtonTop, 50, kBigButtonHeight));

    makeLabel(QStringLiteral("Állapot:"), du.rect(7, 82, 24, 8), this);
    mStatus = makeLabel(QString(), du.rect(36, 82, 195, 8), this);
    mStatus->setObjectName(QStringLiteral("obdStatus"));

    mScroll = new QScrollBar(Qt::Vertical, this);
    mScroll->setObjectName(QStringLiteral("obdItemScroll"));
    // These are reference pixels and not dialog units: the bar uses the same kItemTop and scaling
    // as itemRect, so it stays level with the check boxes at any font size.
    mScroll->setGeometry(scaledX(15), scaledY(kItemTop), scaledX(19), scaledY(315));
    // The value is 0 before and after this, and the signal is connected only further down, so
    // layoutItems cannot run before createItems has filled mItems.
    mScroll->setRange(0, kLastScrollPosition);
    mScroll->setSingleStep(1);
    mScroll->setPageStep(0);  // no page size: page requests leave the position
    mScroll->installEventFilter(this);
    connect(mScroll, &QScrollBar::valueChanged, this, &COBDCmdDlg::layoutItems);

    mApply = button("obdApply", QStringLiteral("Beállít"),
                    {buttonicon::kSet, P::kIconLeft,
                     QStringLiteral("A kiválasztott tételek beállítása adatblokk olvasáshoz")},
                    du.rect(82, 306, 50, 14));
    mClearMarks = button("obdClearMarks", QStringLiteral("Töröl"),
                         {buttonicon::kDelete, P::kIconLeft, QStringLiteral("Az összes jelölés törlése")},
                         du.rect(159, 306, 50, 14));
    mClose = button("obdClose", QStringLiteral("Bezár"),
                    {buttonicon::kClose, P::kIconRight, QStringLiteral("Ablak bezárása")}, du.rect(259, 328, 50, 15));

    makeLabel(QStringLiteral("OBD Parancs:"), du.rect(367, 10, 46, 8), this);
    mCommand = new QLineEdit(this);
    mCommand->setObjectName(QStringLiteral("obdCommand"));
    mCommand->setGeometry(du.rect(418, 7, 81, 14));
    mSend = new QPushButton(QStringLiteral("Küld"), this);
    mSend->setObjectName(QStringLiteral("obdSend"));
    mSend->setGeometry(du.rect(503, 7, 32, 14));
    // Enter in the command field therefore sends the command instead of closing the panel.
    mSend->setDefault(true);
    mLogView = new QPlainTextEdit(this);
    mLogView->setObjectName(QStringLiteral("obdLog"));
    mLogView->setGeometry(du.rect(374, 25, 161, 253));
    mLogView->setReadOnly(true);
    mLogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    mLogView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLogView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mReadOnce = new QPushButton(QStringLiteral("Olvas"), this);
    mReadOnce->setObjectName(QStringLiteral("obdReadOnce"));
    mReadOnce->setGeometry(du.rect(485, 284, 50, 14));
    mReadOnce->setAutoDefault(false);
    mSaveReport = new QPushButton(QStringLiteral("Jelentés mentése..."), this);
    mSaveReport->setObjectName(QStringLiteral("obdSaveReport"));
    mSaveReport->setGeometry(du.rect(374, 328, 80, 15));
    mSaveReport->setAutoDefault(false);

    // The diagnosis beyond the codes: a row of small buttons beside "Bezár", the identity under the log.
    auto small = [this](const char* name, const QString& caption, const QString& hint, const QRect& rect) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setGeometry(rect);
        b->setAutoDefault(false);
        return b;
    };
    mReadPermanent = small("obdReadPermanent", QStringLiteral("Végleges kódok"),
                           QStringLiteral("Végleges hibakódok olvasása: a törlés sem távolítja el őket. (Mode 0A.)"),
                           du.rect(7, 328, 76, 15));
    mReadiness = small("obdReadiness", QStringLiteral("Készenléti tesztek"),
                       QStringLiteral("A fedélzeti ellenőrző tesztek állapota, a MIL és a hibakódok száma. (Mode 1, PID 01 és 41.)"),
                       du.rect(90, 328, 76, 15));
    mVehicleInfo = small("obdVehicleInfo", QStringLiteral("Jármű adatai"),
                         QStringLiteral("Alvázszám (VIN), kalibráció és vezérlőegység neve. (Mode 9.)"), du.rect(173, 328, 76, 15));
    // Between "Olvas" and "Jelentés mentése...".
    makeLabel(QStringLiteral("VIN:"), du.rect(374, 300, 40, 8), this);
    mVin = makeLabel(QString(), du.rect(416, 300, 119, 8), this);
    mVin->setObjectName(QStringLiteral("obdVin"));
    makeLabel(QStringLiteral("Egység:"), du.rect(374, 309, 40, 8), this);
    mEcuName = makeLabel(QString(), du.rect(416, 309, 119, 8), this);
    mEcuName->setObjectName(QStringLiteral("obdEcuName"));
    makeLabel(QStringLiteral("Kalibráció:"), du.rect(374, 318, 40, 8), this);
    mCalibration = makeLabel(QString(), du.rect(416, 318, 119, 8), this);
    mCalibration->setObjectName(QStringLiteral("obdCalibration"));
    connect(mReadPermanent, &QPushButton::clicked, this, &COBDCmdDlg::readPermanentCodes);
    connect(mReadiness, &QPushButton::clicked, this, &COBDCmdDlg::readReadiness);
    connect(mVehicleInfo, &QPushButton::clicked, this, &COBDCmdDlg::readVehicleInfo);

    connect(mSetProtocol, &QPushButton::clicked, this, &COBDCmdDlg::setProtocol);
    connect(mConnect, &QPushButton::clicked, this, &COBDCmdDlg::connectVehicle);
    connect(mDisconnect, &QPushButton::clicked, this, &COBDCmdDlg::disconnectVehicle);
    connect(mReadStored, &QPushButton::clicked, this, &COBDCmdDlg::readStoredCodes);
    connect(mReadPending, &QPushButton::clicked, this, &COBDCmdDlg::readPendingCodes);
    connect(mClearCodes, &QPushButton::clicked, this, &COBDCmdDlg::clearCodes);
    connect(mApply, &QPushButton::clicked, this, &COBDCmdDlg::applyDataBlock);
    connect(mClearMarks, &QPushButton::clicked, this, &COBDCmdDlg::clearMarks);
    // accept, like reject, goes through done(), so ticks that were not applied are dropped here as
    // well.
    connect(mClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(mSend, &QPushButton::clicked, this, &COBDCmdDlg::sendCommand);
    connect(mReadOnce, &QPushButton::clicked, this, &COBDCmdDlg::readOnce);
    connect(mSaveReport, &QPushButton::clicked, this, [this] { mReport->savePdf(); });
}

// Makes one check box for each place in mItems. Index i means the same item in the catalogue, in
// mItems and in the model, so the three must keep the same order. All boxes start hidden;
// layoutItems picks the ones to show.
void COBDCmdDlg::createItems() {
    const QFont itemFont = programFont(kItemFont, 100);
    const auto catalogue = obdcatalogue::items();
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        auto* box = new QCheckBox(fromCp1250(catalogue[i].label.view()), this);
        box->setObjectName(QStringLiteral("obdItem%1").arg(i));
        box->setFont(itemFont);
        // This matters for the size only, since layoutItems moves a box to its visible row before
        // showing it.
        box->setGeometry(itemRect(static_cast<int>(i)));
        box->hide();
        // A tick is the user's until applied; the model keeps it so a refresh shows it.
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { mModel.setItemChecked(i, checked); });
        mItems[i] = box;
    }
}

void COBDCmdDlg::showEvent(QShowEvent* event) {
    // Every opening: an empty command, the first protocol, the catalogue from its top.
    mCommand->clear();
    mProtocols->setCurrentIndex(0);
    refreshControls();
    // setValue emits valueChanged only when the value changes. At 0 it would do nothing, and on
    // the first opening every check box would stay hidden, so the layout is called directly.
    if (mScroll->value() == 0) {
        layoutItems(0);
    } else {
        mScroll->setValue(0);
    }
    // The whole text is set again, since appendLog only collects in mLog while the panel is
    // hidden.
    mLogView->setPlainText(logText(mLog));
    showIdentity();
    mModel.setStatus(obdstatus::kReady.view());
    showFields();
    QDialog::showEvent(event);
}

// Both accept and reject end here. Ticks that were never applied are given up, while
// applyDataBlock has applied its ticks before its posted reject arrives and so keeps them. Busy is
// cleared so that a sequence still waiting for its prompt does not leave the interface busy after
// the panel is closed.
void COBDCmdDlg::done(int result) {
    mModel.restoreAppliedMarks();
    mRequests.setBusy(false);
    QDialog::done(result);
    if (parentWidget()) parentWidget()->setFocus();
}

// The label follows the model even while the panel is hidden; only moving the log to its last line
// is left to a visible panel.
void COBDCmdDlg::statusChanged() {
    mStatus->setText(fromCp1250(mModel.statusText()));
    if (isVisible()) showFields();
}

void COBDCmdDlg::controlsChanged() { refreshControls(); }

void COBDCmdDlg::diagnosisChanged() {
    showIdentity();
    // News can come while readReadiness is still inside the dialog's exec(); the open table is
    // then refreshed in place.
    if (mReadinessDialog && mReadinessDialog->isVisible()) mReadinessDialog->refresh();
}

// Fills the identity fields from the diagnosis. Without one they stay empty, and where the vehicle
// gave nothing the empty texts clear what was shown before.
void COBDCmdDlg::showIdentity() {
    if (!mDiagnosis) return;
    const VehicleDiagnosis& d = *mDiagnosis;
    // Latin-1 turns each byte into exactly one character, so whatever bytes the vehicle sent can
    // be shown. The length is passed along because a string_view need not end in a null.
    const auto latin1 = [](std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); };
    mVin->setText(latin1(d.vin.view()));
    mEcuName->setText(latin1(d.ecuName.view()));
    // The IDs in the field; with their CVNs, which do not fit beside them, in its tip.
    QStringList ids, withCvns;
    for (std::size_t i = 0; i < d.calibrationIds.size(); ++i) {
        const QString id = latin1(d.calibrationIds[i].view());
        ids << id;
        // CVNs are matched to IDs by position; an ID beyond the last CVN is listed alone. A CVN is
        // padded to eight digits: 0x1A2B is shown as "00001A2B".
        withCvns << (i < d.cvns.size()
                         ? id + QStringLiteral(": CVN ") + QString::number(d.cvns[i], 16).toUpper().rightJustified(8, QLatin1Char('0'))
                         : id);
    }
    mCalibration->setText(ids.join(QStringLiteral(", ")));
    mCalibration->setToolTip(withCvns.join(QLatin1Char('\n')));
}

// Keeps the raw CP1250 text in mLog in every case and adds it to the view only when the panel is
// visible; showEvent makes up for the rest.
void COBDCmdDlg::appendLog(std::string_view cp1250) {
    mLog.append(cp1250);
    if (!isVisible()) return;
    // textCursor() returns a copy, so the insertion does not move the view to a new cursor or
    // selection. insertText adds no line break of its own, so a piece that ends in mid-line is
    // continued by the next one.
    QTextCursor end = mLogView->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(logText(cp1250));
    showFields();
}

int COBDCmdDlg::scrollPosition() const { return mScroll->value(); }

// Scales a length from the reference font to the panel's font, rounding to the nearest pixel for
// lengths that are not negative. With a reference width of 6 and a base width of 7, for example,
// 15 becomes (105 + 3) / 6 = 18.
int COBDCmdDlg::scaledX(int pixels) const {
    return (pixels * mBaseWidth + kReferenceBaseWidth / 2) / kReferenceBaseWidth;
}

int COBDCmdDlg::scaledY(int pixels) const {
    return (pixels * mBaseHeight + kReferenceBaseHeight / 2) / kReferenceBaseHeight;
}

// The row is a place on the panel and not an item number, except in createItems, where only the
// size counts. The pitch is multiplied before scaling, so rounding errors do not add up from row
// to row.
QRect COBDCmdDlg::itemRect(int row) const {
    return QRect(scaledX(kItemLeft), scaledY(kItemTop + kItemPitch * row), scaledX(kItemWidth), scaledY(kItemHeight));
}

// Redraws every control whose state the model keeps. The widgets hold no state of their own worth
// saving, so this may be called at any time, and a change to the model shows up in full after one
// call.
void COBDCmdDlg::refreshControls() {
    const ObdControlFlags& flags = mModel.controls();
    mProtocols->setEnabled(flags.protocolList);
    mSetProtocol->setEnabled(flags.setProtocol);
    mConnect->setEnabled(flags.connect);
    mDisconnect->setEnabled(flags.disconnect);
    mReadStored->setEnabled(flags.readStoredCodes);
    mReadPending->setEnabled(flags.readPendingCodes);
    mClearCodes->setEnabled(flags.clearCodes);
    // Read like the stored codes: connected and idle; readiness and identity only with a diagnosis to show.
    mReadPermanent->setEnabled(flags.readStoredCodes);
    mReadiness->setEnabled(flags.readStoredCodes && mReadinessDialog);
    mVehicleInfo->setEnabled(flags.readStoredCodes && mDiagnosis);
    mApply->setEnabled(flags.applyDataBlock);
    mClearMarks->setEnabled(flags.clearDataBlock);
    // The icon of the stored codes button doubles as the MIL display.
    setIconButtonIcon(mReadStored, mModel.mil() ? buttonicon::kMilOn : buttonicon::kMilOff);
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        mItems[i]->setEnabled(mModel.itemEnabled(i));
        // setChecked does not emit clicked, the signal createItems listens to, so this redraw does
        // not write back into the model.
        mItems[i]->setChecked(mModel.itemChecked(i));
    }
    mStatus->setText(fromCp1250(mModel.statusText()));
}

// The status and the log as they are now, the log at its last line.
void COBDCmdDlg::showFields() {
    mStatus->setText(fromCp1250(mModel.statusText()));
    QScrollBar* bar = mLogView->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// Shows kVisibleItems boxes starting with item `position`: at 3, item 3 goes to the top row and
// item 4 below it. position + kVisibleItems must not exceed the size of mItems; the scroll bar's
// range, ending at kLastScrollPosition, is what keeps to that.
void COBDCmdDlg::layoutItems(int position) {
    for (QCheckBox* box : mItems) box->hide();
    for (int k = 0; k < kVisibleItems; ++k) {
        QCheckBox* box = mItems[static_cast<std::size_t>(position + k)];
        box->move(itemRect(k).topLeft());
        box->show();
    }
}

// One notch moves the list by one item, and a positive delta moves it up: from position 5, a delta
// of 240 leads to 3 and one of -120 to 6. setValue then triggers layoutItems through valueChanged,
// if the position changed.
void COBDCmdDlg::wheel(int delta) {
    int position = mScroll->value() - delta / kWheelStep;
    if (position < 0) position = 0;
    if (position > kLastScrollPosition) position = kLastScrollPosition;
    mScroll->setValue(position);
}

void COBDCmdDlg::wheelEvent(QWheelEvent* event) {
    wheel(event->angleDelta().y());
    // Accepted even when the list is already at its end, so the wheel turn does not pass on to the
    // parent widget.
    event->accept();
}

bool COBDCmdDlg::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the scroll bar follows the panel's own rule too.
    if (watched == mScroll && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // The event is used up here; passed on, it would make the scroll bar move by its own wheel
        // rule as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void COBDCmdDlg::setProtocol() {
    mRequests.setProtocol(static_cast<unsigned>(mProtocols->currentIndex()));
    // Takes the focus off the pressed button, as the other request slots do, so the space bar does
    // not press it again.
    setFocus();
}

void COBDCmdDlg::connectVehicle() {
    mRequests.connectVehicle();
    mModel.setStatus(obdstatus::kConnecting.view());
    setFocus();
}

void COBDCmdDlg::disconnectVehicle() {
    mRequests.disconnectVehicle();
    mModel.setConnected(false);
    mModel.setStatus(obdstatus::kDisconnecting.view());
    setFocus();
}

void COBDCmdDlg::readStoredCodes() {
    mRequests.readStoredCodes();
    // The freeze frame, shown beside the code that stored it.
    mRequests.readFreezeFrame();
    listCodes(TroubleCodeKind::Stored);
    setFocus();
}

void COBDCmdDlg::readPendingCodes() {
    mRequests.readPendingCodes();
    listCodes(TroubleCodeKind::Pending);
    setFocus();
}

// Shows the codes of one kind. The caller sends the request first, since exec() returns only when
// the dialog is closed. The reading is kept for the report after that; a print from inside the
// dialog comes earlier, which is why the print action set in the constructor keeps the reading
// itself.
void COBDCmdDlg::listCodes(TroubleCodeKind kind, bool afterClear) {
    mCodeDialog->setReading(kind, afterClear);
    mCodeDialog->exec();
    mReport->keepReading(kind);
}

void COBDCmdDlg::readPermanentCodes() {
    mRequests.readPermanentCodes();
    listCodes(TroubleCodeKind::Permanent);
    setFocus();
}

void COBDCmdDlg::readReadiness() {
    // refreshControls disables the button in this case too; the test keeps the dereference below
    // valid however the slot is called.
    if (!mReadinessDialog) return;
    mRequests.readReadiness();
    mReadinessDialog->exec();
    setFocus();
}

// Opens no dialog: the identity appears in the panel's own fields when diagnosisChanged calls
// showIdentity.
void COBDCmdDlg::readVehicleInfo() {
    mRequests.readVehicleInfo();
    setFocus();
}

void COBDCmdDlg::clearCodes() {
    // Only an explicit Yes clears the codes; any other answer sends nothing and opens no list.
    const PromptAnswer answer =
        mPrompts.message(dtcrequest::kClearQuestion, MessageIcon::Question, MessageButtons::YesNoDefaultNo);
    if (answer == PromptAnswer::Yes) {
        // The clear is followed by a fresh reading of the stored codes.
        mRequests.clearCodes();
        listCodes(TroubleCodeKind::Stored, true);
    }
    setFocus();
}

void COBDCmdDlg::applyDataBlock() {
    (void)mModel.applyCheckMarks();  // the first eight ticked items; the rest are not used
    // Read after applyCheckMarks, as the block is to hold the ticks just applied and not the
    // earlier choice.
    const ObdInterfaceModel::DataBlock& block = mModel.dataBlock();
    ObdPanelRequests::Pids pids{};
    std::array<ObdPidItem, kObdDataBlockPairs> pairs{};
    // One pass fills both lists, so entry k of the written selection and entry k of the announced
    // block name the same PID.
    for (std::size_t k = 0; k < block.size(); ++k) {
        pids[k] = block[k].pid;
        pairs[k] = ObdPidItem{block[k].pid, block[k].valueIndex};
    }
    (void)mRequests.writeSelection(pids);
    mEvents.obdDataBlock(ObdDataBlock(pairs));
    setFocus();
    // A posted close: it ends the dialog like Cancel, after this click is done.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void COBDCmdDlg::clearMarks() {
    // The model's listener writes the eight zero PIDs and sends the empty block.
    mModel.clearMarks();
    // The boxes are not unticked by hand; the refresh takes the cleared marks from the model.
    refreshControls();
}

void COBDCmdDlg::sendCommand() {
    // The text goes out in CP1250, the encoding used for the log as well. The field is not
    // cleared, so the same command can be sent again.
    mRequests.sendFreeCommand(utf8ToCp1250(mCommand->text().toStdString()));
}

// Makes one direct read and puts its content, without the leading header bytes, into the log. It
// relies on readRaw returning no more than the length it was given.
void COBDCmdDlg::readOnce() {
    std::array<std::uint8_t, kReadOnceBytes> buffer{};
    const std::uint32_t count = mRequests.readRaw(buffer.data(), kReadOnceBytes, kReadOnceTimeoutMs);
    // A header alone carries no text. The test also guards the unsigned subtraction below, which
    // for a count of 0 would wrap to a huge length.
    if (count <= logger::kObdHeaderBytes) return;
    std::string text(count - logger::kObdHeaderBytes, '\0');
    // With a header of 4 bytes, for example, a count of 10 would copy buffer[4] to buffer[9], six
    // characters.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(buffer[logger::kObdHeaderBytes + i]);
    appendLog(text);
}

}  // namespace kvx
