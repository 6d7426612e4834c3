#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvx {

class Prompts;

// The settings sheet's "Általános" page (template 102, 195 x 127 dialog units):
// where the temporary recording file lives. The path can only be changed by
// choosing a folder; the file name in it is fixed.
class CPageGeneralSettings final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 102;
    static constexpr int kPathEditId = 1056;
    static constexpr int kBrowseButtonId = 1058;
    static constexpr int kWidthUnits = 195;
    static constexpr int kHeightUnits = 127;

    // `prompts` runs the folder chooser; it must outlive the page.
    explicit CPageGeneralSettings(Prompts& prompts, QWidget* parent = nullptr);

    static QString caption();

    // The path member, exchanged with the edit field by updateData().
    const QString& path() const { return mPath; }
    void setPath(QString path) { mPath = std::move(path); }

    // true: edit field -> path member; false: path member -> edit field.
    void updateData(bool saveAndValidate);

    QLineEdit* pathEdit() const { return mPathEdit; }
    QPushButton* browseButton() const { return mBrowse; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onBrowse();

    Prompts& mPrompts;
    QString mPath;  // exchanged with control 1056
    QLineEdit* mPathEdit = nullptr;
    QPushButton* mBrowse = nullptr;
};

}  // namespace kvx
