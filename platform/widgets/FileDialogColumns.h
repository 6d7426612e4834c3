#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

namespace kvx {

// The file dialog's list as a Hungarian reader expects it. Qt's file system
// model writes sizes and dates in the system locale (English under C) and calls
// a folder "Folder"; this proxy writes them in the default locale (set by
// installQtTranslation) and names folders "Mappa". Types of files come from the
// MIME database, which already follows the default locale.
class FileDialogColumns final : public QIdentityProxyModel {
    Q_OBJECT

public:
    enum Column { kName = 0, kSize, kType, kModified };
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;

    // Gives `dialog` (Qt's own, not the desktop's) these columns and a size at
    // which the modified date is shown whole.
    static void applyTo(QFileDialog& dialog);
};

}  // namespace kvx
