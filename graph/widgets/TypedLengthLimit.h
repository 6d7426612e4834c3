#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace kvx {

// Keeps what is typed into a line edit within `limit` characters (or bytes of
// UTF-8, for a field kept in a byte-sized room): a key or an input-method
// commit that would make the text longer is dropped. Pasted text
// is let through whole, so the dialog's length check can still name the limit
// instead of cutting the text silently (which QLineEdit::setMaxLength would do).
class TypedLengthLimit final : public QObject {
    Q_OBJECT

public:
    enum class Measure { Characters, Utf8Bytes };
    // Watches `field` and lives as long as it.
    TypedLengthLimit(QLineEdit& field, int limit, Measure measure = Measure::Characters);
    // The length of `text` as this limit counts it.
    static qsizetype lengthOf(const QString& text, Measure measure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wouldExceed(const QString& inserted) const;

    QLineEdit& mField;
    int mLimit;
    Measure mMeasure;
};

}  // namespace kvx
