#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "dtc/TroubleCodeKind.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdPanelListener.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace kvx {

class CDTC_Display;
class CIconButton;
class DiagnosisReportActions;
class DiagnosisReportSource;
class ReadinessDialog;
struct VehicleDiagnosis;
class ObdPanelRequests;
class Prompts;
class TroubleCodeList;
class WorkerEvents;

// The modal "OBD kezelőpult": protocol choice, connecting to and disconnecting
// from the vehicle, reading and clearing trouble codes, choosing the data block
// (up to eight Mode 01 items) and a free command with the interpreter's log.
// It shows the ObdInterfaceModel and hears its changes (and the log text)
// through ObdPanelListener, also while it is closed, so it lives for the whole
// run and each opening shows the same state. Every request goes through
// ObdPanelRequests; nothing here waits on the link.
class COBDCmdDlg final : public QDialog, public ObdPanelListener {
    Q_OBJECT

public:
    static constexpr int kVisibleItems = 16;
    static constexpr int kLastScrollPosition = static_cast<int>(ObdInterfaceModel::kItems) - kVisibleItems;  // 64
    // Catalogue check boxes in client pixels of the template font, whose base
    // units are kReferenceBaseWidth x kReferenceBaseHeight pixels; with another
    // font they scale as its dialog units do, so they stay inside their group.
    static constexpr int kReferenceBaseWidth = 6;
    static constexpr int kReferenceBaseHeight = 13;
    static constexpr int kItemLeft = 40;
    static constexpr int kItemTop = 175;
    static constexpr int kItemWidth = 420;
    static constexpr int kItemHeight = 14;
    static constexpr int kItemPitch = 20;
    static constexpr std::uint32_t kReadOnceBytes = 64;
    static constexpr std::uint32_t kReadOnceTimeoutMs = 1;

    struct Parts {
        ObdInterfaceModel& model;
        ObdPanelRequests& requests;
        TroubleCodeList& troubleCodes;  // filled by the response parser while the list is open
        Prompts& prompts;
        WorkerEvents& events;           // the main window's: the applied data block goes there
        // What the answers told of the vehicle (ObdSession::diagnosis); null: no readiness or identity shown.
        const VehicleDiagnosis* diagnosis = nullptr;
    };

    explicit COBDCmdDlg(Parts parts, QWidget* parent = nullptr);
    ~COBDCmdDlg() override;

    // Whichever way the window closes: marks changed but not applied are
    // forgotten, and the interface is idle again.
    void done(int result) override;

    // ObdPanelListener.
    void statusChanged() override;
    void controlsChanged() override;
    void appendLog(std::string_view cp1250) override;
    void diagnosisChanged() override;

    // The catalogue position shown (0..64): items p .. p + 15.
    int scrollPosition() const;
    // Where row k (0..15) of the visible catalogue lies.
    QRect itemRect(int row) const;
    CDTC_Display& troubleCodeDialog() { return *mCodeDialog; }
    // Where the diagnosis report takes the vehicle's diagnosis and the live
    // values from (must outlive the panel); without one they show "–".
    void setReportSource(const DiagnosisReportSource* source);
    // Null without a diagnosis in the parts.
    ReadinessDialog* readinessDialog() { return mReadinessDialog.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createItems();
    void refreshControls();
    void showFields();
    void layoutItems(int position);
    void wheel(int delta);
    int scaledX(int pixels) const;
    int scaledY(int pixels) const;

    void setProtocol();
    void connectVehicle();
    void disconnectVehicle();
    void readStoredCodes();
    void readPendingCodes();
    void readPermanentCodes();
    void readReadiness();
    void readVehicleInfo();
    void showIdentity();
    void clearCodes();
    // The code list for a reading just requested; its answer is kept for the report.
    void listCodes(TroubleCodeKind kind, bool afterClear = false);
    void applyDataBlock();
    void clearMarks();
    void sendCommand();
    void readOnce();

    ObdInterfaceModel& mModel;
    ObdPanelRequests& mRequests;
    Prompts& mPrompts;
    WorkerEvents& mEvents;
    const VehicleDiagnosis* mDiagnosis;
    std::unique_ptr<CDTC_Display> mCodeDialog;
    std::unique_ptr<DiagnosisReportActions> mReport;
    std::unique_ptr<ReadinessDialog> mReadinessDialog;
    std::string mLog;  // CP1250, everything the interpreter sent

    QComboBox* mProtocols = nullptr;
    CIconButton* mSetProtocol = nullptr;
    CIconButton* mConnect = nullptr;
    CIconButton* mDisconnect = nullptr;
    CIconButton* mReadStored = nullptr;
    CIconButton* mReadPending = nullptr;
    CIconButton* mClearCodes = nullptr;
    QPushButton* mReadPermanent = nullptr;
    QPushButton* mReadiness = nullptr;
    QPushButton* mVehicleInfo = nullptr;
    QLabel* mVin = nullptr;
    QLabel* mEcuName = nullptr;
    QLabel* mCalibration = nullptr;
    QLabel* mStatus = nullptr;
    QGroupBox* mGroup = nullptr;
    QScrollBar* mScroll = nullptr;
    CIconButton* mApply = nullptr;
    CIconButton* mClearMarks = nullptr;
    CIconButton* mClose = nullptr;
    QLineEdit* mCommand = nullptr;
    QPushButton* mSend = nullptr;
    QPlainTextEdit* mLogView = nullptr;
    QPushButton* mReadOnce = nullptr;
    QPushButton* mSaveReport = nullptr;
    std::array<QCheckBox*, ObdInterfaceModel::kItems> mItems{};
    int mBaseWidth = kReferenceBaseWidth;    // of the panel's font
    int mBaseHeight = kReferenceBaseHeight;
};

}  // namespace kvx
