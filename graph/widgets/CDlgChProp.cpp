#include "graph/widgets/CDlgChProp.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "platform/Cp1250.h"
#include "graph/widgets/TypedLengthLimit.h"
#include "platform/Prompts.h"

namespace kvx {

namespace {

// Dialog units to pixels. The horizontal unit is a little wider than the
// original dialog font's, so that the labels fit in the sans face used here.
// The fields start a little right of the original's, so the widest caption
// ("Megjegyzés:") keeps clear of its field.
QRect units(int x, int y, int w, int h) {
    auto px = [](int v) { return v * 7 / 4; };
    auto py = [](int v) { return v * 13 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

QString fromRecord(std::string_view cp1250) { return QString::fromStdString(cp1250ToUtf8(cp1250)); }

}  // namespace

CDlgChProp::CDlgChProp(int channel, const ChannelView& record, Prompts* prompts, QWidget* parent)
    : QDialog(parent), mPrompts(prompts), mColour(record.colour) {
    setObjectName(QStringLiteral("channelPropertiesDialog"));
    setWindowTitle(QStringLiteral("Tulajdonságok"));
    setFixedSize(units(0, 0, 186, 95).size());

    auto label = [this](const QString& text, QRect where) {
        auto* l = new QLabel(text, this);
        l->setGeometry(where);
    };
    label(QStringLiteral("Csatorna:"), units(7, 10, 42, 8));
    mChannelText = new QLineEdit(this);
    mChannelText->setObjectName(QStringLiteral("channelText"));
    mChannelText->setReadOnly(true);
    mChannelText->setGeometry(units(52, 7, 68, 12));
    mChannelText->setText(QStringLiteral("CH%1").arg(channel + 1).left(kMaxChannelText));
    mX10 = new QCheckBox(QStringLiteral("x10"), this);
    mX10->setObjectName(QStringLiteral("x10"));
    mX10->setGeometry(units(129, 8, 28, 10));
    mX10->setChecked(record.hasX10());
    label(QStringLiteral("Rövid név:"), units(7, 23, 42, 8));
    mShortName = new QLineEdit(fromRecord(record.shortNameText()), this);
    mShortName->setObjectName(QStringLiteral("shortName"));
    mShortName->setGeometry(units(52, 21, 68, 12));
    new TypedLengthLimit(*mShortName, kMaxShortName);
    label(QStringLiteral("Szín:"), units(7, 36, 40, 8));
    mChangeColour = new QPushButton(QStringLiteral("Módosít"), this);
    mChangeColour->setObjectName(QStringLiteral("changeColour"));
    mChangeColour->setAutoDefault(false);
    mChangeColour->setGeometry(units(129, 35, 50, 12));
    label(QStringLiteral("Megjegyzés:"), units(7, 54, 44, 8));
    mComment = new QLineEdit(fromRecord(record.commentText()), this);
    mComment->setObjectName(QStringLiteral("comment"));
    mComment->setGeometry(units(52, 52, 127, 12));
    new TypedLengthLimit(*mComment, kMaxComment);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    ok->setGeometry(units(38, 74, 50, 14));
    auto* cancel = new QPushButton(QStringLiteral("Mégse"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    cancel->setGeometry(units(97, 74, 50, 14));

    connect(ok, &QPushButton::clicked, this, &CDlgChProp::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgChProp::reject);
    connect(mChangeColour, &QPushButton::clicked, this, &CDlgChProp::changeColour);
    // The name is what one opens the dialog to change; the channel field only tells which.
    mChannelText->setFocusPolicy(Qt::NoFocus);
    mShortName->setFocus();
    mShortName->selectAll();
}

bool CDlgChProp::x10() const { return mX10->isChecked(); }
QString CDlgChProp::shortName() const { return mShortName->text(); }
QString CDlgChProp::comment() const { return mComment->text(); }

void CDlgChProp::changeColour() {
    if (mPrompts == nullptr) return;
    if (const std::optional<std::uint32_t> chosen = mPrompts->chooseColour(mColour)) {
        mColour = *chosen;
        update(sampleRect());
    }
}

bool CDlgChProp::checkLength(QLineEdit* field, int limit) {
    if (field->text().size() <= limit) return true;
    const QString text = QStringLiteral("Legfeljebb %1 karakter írható be.").arg(limit);
    if (mPrompts != nullptr) mPrompts->message(text.toStdString(), MessageIcon::Warning);
    field->setFocus();
    field->selectAll();
    return false;
}

void CDlgChProp::accept() {
    if (!checkLength(mChannelText, kMaxChannelText) || !checkLength(mShortName, kMaxShortName) ||
        !checkLength(mComment, kMaxComment))
        return;
    QDialog::accept();
}

void CDlgChProp::writeTo(ChannelView& record) const {
    record.setShortName(utf8ToCp1250(mShortName->text().toStdString()));
    record.setComment(utf8ToCp1250(mComment->text().toStdString()));
    record.colour = mColour;
    record.x10 = mX10->isChecked() ? 1 : 0;
}

void CDlgChProp::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(static_cast<int>(mColour & 0xFF), static_cast<int>((mColour >> 8) & 0xFF),
                            static_cast<int>((mColour >> 16) & 0xFF)));
    painter.drawRect(sampleRect());
}

}  // namespace kvx
