#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace kvx {

struct VehicleDiagnosis;

// The modal "Készenléti tesztek": the MIL, the code count, the kind of engine
// and one row per readiness monitor with its state since the codes were
// cleared and in this drive cycle ("kész", "nem kész", "nem támogatott"; "–"
// where the vehicle does not report the drive cycle). It shows the diagnosis
// as it stands and again on every refresh() (the panel calls it as answers
// come); until the first PID 01 answer it says "Olvasás…".
class ReadinessDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kReadingText = "Olvasás…";

    // `diagnosis` must outlive the dialog.
    explicit ReadinessDialog(const VehicleDiagnosis& diagnosis, QWidget* parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const VehicleDiagnosis& mDiagnosis;
    QLabel* mMil = nullptr;
    QLabel* mCount = nullptr;
    QLabel* mEngine = nullptr;
    QTreeWidget* mTable = nullptr;
};

}  // namespace kvx
