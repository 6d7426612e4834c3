/*
 * Rewrites the display text of some columns in a file dialog's list and leaves everything else to
 * the file system model underneath. applyTo() installs the proxy and widens the dialog.
 */
#include "platform/widgets/FileDialogColumns.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace kvx {

QVariant FileDialogColumns::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Other roles, such as icons, pass through unchanged, as does everything when the source is
    // not a QFileSystemModel.
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    const QLocale locale;
    switch (index.column()) {
        case kSize: return info.isDir() ? QString() : locale.formattedDataSize(info.size());
        case kType:
            return info.isDir() ? QStringLiteral("Mappa") : QIdentityProxyModel::data(index, role);
        case kModified: return locale.toString(info.lastModified(), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(index, role);
    }
}

void FileDialogColumns::applyTo(QFileDialog& dialog) {
    // A native dialog would not use the proxy model.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new FileDialogColumns(&dialog));
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    // Looked up by Qt's internal object name; when it is not found, the column widths stay as they
    // were.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        for (int column : {kSize, kType, kModified}) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

}  // namespace kvx
