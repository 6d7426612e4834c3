/*
 * Filters the events of a line edit before it sees them, measuring the text that would result from
 * a key or an input-method commit and swallowing the event when that passes the limit. Other
 * events go through untouched.
 */
#include "graph/widgets/TypedLengthLimit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kvx {

TypedLengthLimit::TypedLengthLimit(QLineEdit& field, int limit, Measure measure)
    : QObject(&field), mField(field), mLimit(limit), mMeasure(measure) {
    field.installEventFilter(this);
}

qsizetype TypedLengthLimit::lengthOf(const QString& text, Measure measure) {
    return measure == Measure::Utf8Bytes ? text.toUtf8().size() : text.size();
}

bool TypedLengthLimit::wouldExceed(const QString& inserted) const {
    // The selection is taken off because typing replaces it: with limit 10, a text of 10
    // characters with 2 selected and 1 typed comes to 9, which passes.
    return lengthOf(mField.text(), mMeasure) - lengthOf(mField.selectedText(), mMeasure) +
               lengthOf(inserted, mMeasure) >
           mLimit;
}

bool TypedLengthLimit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &mField) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Shortcuts (Ctrl+V among them) and editing keys carry no printable text.
        const bool typesText = !text.isEmpty() && text.at(0).isPrint() &&
                               (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) == 0;
        // Returning true drops the key before the field handles it.
        return typesText && wouldExceed(text);
    }
    if (event->type() == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        return !input->commitString().isEmpty() && wouldExceed(input->commitString());
    }
    return false;
}

}  // namespace kvx
