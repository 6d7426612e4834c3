#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace kvx {

// The about box (template 100): program icon, product name, "Verzió x.y.z.w"
// read back from the program file's version information, the maker's line, OK.
class CAboutDlg final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kVersionTextId = 1001;

    // `programFile` is the file whose version information is shown; empty = this program.
    explicit CAboutDlg(QWidget* parent = nullptr, QString programFile = {});

    const QString& versionText() const { return mVersionText; }
    QLabel* versionLabel() const { return mVersionLabel; }
    QPushButton* okButton() const { return mOk; }

private:
    void initDialog();

    QString mProgramFile;
    QString mVersionText;  // exchanged with control 1001
    QLabel* mVersionLabel = nullptr;
    QPushButton* mOk = nullptr;
};

}  // namespace kvx
