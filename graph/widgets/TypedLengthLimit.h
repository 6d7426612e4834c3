#pragma once

#include <QObject>

class QLineEdit;

namespace kvx {

// Keeps what is typed into a line edit within `limit` characters: a key or an
// input-method commit that would make the text longer is dropped. Pasted text
// is let through whole, so the dialog's length check can still name the limit
// instead of cutting the text silently (which QLineEdit::setMaxLength would do).
class TypedLengthLimit final : public QObject {
    Q_OBJECT

public:
    // Watches `field` and lives as long as it.
    TypedLengthLimit(QLineEdit& field, int limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wouldExceed(qsizetype inserted) const;

    QLineEdit& mField;
    int mLimit;
};

}  // namespace kvx
