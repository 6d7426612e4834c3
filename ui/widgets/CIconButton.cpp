/*
 * Paints a push button with an icon, a wrapped caption and an optional flat look, and can act as a
 * check button or open a link. Each paint goes through drawItem(), which hands a shrinking
 * rectangle from background to border to icon to caption. The mouse, focus and change events keep
 * mHover up to date, and that flag together with the pressed state picks the border, the colours
 * and which of the two icons is shown. contentRects() uses the same placement helpers as the
 * painting, so layout changes belong in those helpers.
 */
#include "ui/widgets/CIconButton.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QToolTip>

#include "ui/widgets/ButtonIcons.h"
#include "ui/widgets/IconCopies.h"

namespace kvx {

namespace {

// An icon at its drawing's own size; a null image when it cannot be read.
QImage loadIcon(int resourceId) {
    const QString path = buttonIconPath(resourceId);
    if (path.isEmpty()) return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) return {};
    // The premultiplied format suits painting, and the image must be cleared to transparent first
    // because a new QImage has undefined contents.
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Breaks the hint into lines no wider than the tooltip may be.
QString wrapHint(const QString& text) {
    const QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A line is only broken when it already holds a word, so a single word wider than the
            // limit gets a line of its own instead of an empty line before it. Line breaks in the
            // hint itself are kept, since each paragraph is wrapped separately.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > CIconButton::kHintMaxWidth) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The outline of a drawn image, for the embossed (disabled) look.
QImage silhouette(const QImage& icon, const QColor& colour) {
    QImage shape = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shape);
    // SourceIn keeps the icon's alpha and replaces its colours, so the fill colours the drawn
    // shape and leaves transparent pixels transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), colour);
    return shape;
}

// A rectangle outline with its top-left and bottom-right edges in two colours.
void draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    // drawLine() includes its end pixel. The first two lines stop one pixel short so that the
    // top-right and bottom-left corners belong to the second colour.
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(bottomRight);
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

// Captions may carry CR LF line ends; only the LF is wanted for measuring and drawing.
QString shownCaption(const QString& text) {
    QString caption = text;
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return caption;
}

// Measuring and drawing must use the same flags, or the text would wrap differently from the block
// computed for it.
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

}  // namespace

CIconButton::CIconButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setMouseTracking(true);  // hover follows every move, not only drags
    // Hover is tracked in mHover by this class's own event handlers, so Qt's hover events and
    // repaints are turned off.
    setAttribute(Qt::WA_Hover, false);
    resetColours();
    mOpenLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    connect(this, &QAbstractButton::clicked, this, &CIconButton::onClicked);
}

int CIconButton::SetFlatLook(bool flat, bool redraw) {
    mFlat = flat;
    // Hover only starts in the flat look. Without this reset a button switched while under the
    // mouse would keep its hover colours.
    if (!flat) mHover = false;
    if (redraw) update();
    return 0;
}

// Returns 0 when the placement is taken and 4, with nothing changed, when it is out of range.
int CIconButton::SetImagePlacement(int placement, bool redraw) {
    if (placement < 0 || placement > kIconTopLeftCorner) return 4;
    mPlacement = placement;
    if (redraw) update();
    return 0;
}

int CIconButton::SetIconPair(int iconIn, int iconOut) { return SetIconPair(loadIcon(iconIn), iconOut); }

// iconOut is either the resource number of a second icon or one of the special values that derive
// it from iconIn. The old pair is dropped first, so a return of 1 leaves the button without icons.
int CIconButton::SetIconPair(const QImage& iconIn, int iconOut) {
    dropIcons();
    if (iconIn.isNull()) return 1;
    QImage out;
    switch (iconOut) {
        // The second icon stays null here, which makes shownIcon() use mIconIn in every state.
        case kNoIcon: break;
        case kGreyCopy: out = greyIconCopy(iconIn); break;
        case kDarkerCopy: out = darkerIconCopy(iconIn); break;
        default:
            out = loadIcon(iconOut);
            if (out.isNull()) {
                update();
                return 1;
            }
    }
    mIconIn = iconIn.convertToFormat(QImage::Format_ARGB32);
    mIconOut = out.isNull() ? QImage() : out.convertToFormat(QImage::Format_ARGB32);
    update();
    return 0;
}

void CIconButton::dropIcons() {
    mIconIn = {};
    mIconOut = {};
}

void CIconButton::SetHint(const QString& text, bool activate) {
    mHint = text;
    mHintActive = activate;
    // An inactive hint is still stored in mHint, but the empty tooltip keeps it from being shown.
    setToolTip(activate ? wrapHint(text) : QString());
}

int CIconButton::SetLinkTarget(const QString& target) {
    mLinkTarget = target.left(kLinkTargetMaxChars);
    return 0;
}

void CIconButton::setCheckMode(bool on) {
    mCheckMode = on;
    setCheckable(on);
    update();
}

int CIconButton::GetCheck() const { return mCheckMode && isChecked() ? 1 : 0; }

void CIconButton::SetCheck(int state) {
    if (!mCheckMode) return;
    // States 1 and 2 both mean checked, so GetCheck() answers 1 after SetCheck(2). Outside check
    // mode the call does nothing.
    setChecked(state == 1 || state == 2);
    update();
}

void CIconButton::onClicked() {
    setFocus(Qt::MouseFocusReason);
    if (mCheckMode) {
        update();  // Qt has already toggled the check state
        return;
    }
    // Reached only outside check mode: a check button toggles and never opens its link.
    if (!mLinkTarget.isEmpty() && mOpenLink) mOpenLink(QUrl::fromUserInput(mLinkTarget));
}

CIconButton::ItemState CIconButton::currentState() const { return {isDown(), hasFocus(), !isEnabled()}; }

// The three pairs are copies of palette colours, not references to the palette. Each call
// overwrites whatever they held, including on a palette change.
void CIconButton::resetColours() {
    const ColourPair system{palette().color(QPalette::Button), palette().color(QPalette::ButtonText)};
    mHoverColours = system;
    mFocusColours = system;
    mNormalColours = system;
}

// Hover and pressed win over focus, and focus wins over the normal colours.
const CIconButton::ColourPair& CIconButton::pairFor(bool pressed, bool focused) const {
    if (mHover || pressed) return mHoverColours;
    if (focused) return mFocusColours;
    return mNormalColours;
}

void CIconButton::drawItem(QPainter& painter, const QRect& rect, const ItemState& state) {
    // A checked button in check mode is painted as pressed even when the mouse button is up.
    const bool pressed = state.selected || (mCheckMode && isChecked());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    QRect inner = rect;
    // The order matters: drawBackground() may shrink inner by the black frame, the border is drawn
    // inside that, and drawIcon() cuts its own space out of captionArea before drawCaption()
    // centres the text in what is left.
    drawBackground(painter, inner, pressed, state.focused);
    drawBorder(painter, inner, pressed);
    QRect captionArea = inner;
    drawIcon(painter, inner, captionArea, pressed, state.disabled);
    drawCaption(painter, captionArea, pressed, state.focused, state.disabled);
    if (state.focused && !mFlat) {
        // Dotted, one pixel on and one off, three pixels inside the black frame.
        QPen dots(palette().color(QPalette::ButtonText), 0);
        dots.setDashPattern({1, 1});
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        const QRect focus = rect.adjusted(4, 4, -4, -4);
        painter.drawRect(focus.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void CIconButton::drawBackground(QPainter& painter, QRect& rect, bool pressed, bool focused) {
    if (!mFlat && (focused || isDefault())) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect() covers one pixel more than the rectangle's width and
        // height, so both are reduced by one to stay inside.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    }
    painter.fillRect(rect, pairFor(pressed, focused).background);
}

void CIconButton::drawBorder(QPainter& painter, const QRect& rect, bool pressed) {
    const QPalette& p = palette();
    const QColor highlight = p.color(QPalette::Light);
    const QColor light = p.color(QPalette::Midlight);
    const QColor shadow = p.color(QPalette::Dark);
    const QColor darkShadow = p.color(QPalette::Shadow);
    // A pressed flat button gets a thin sunken edge and a pressed normal one a plain shadow
    // outline. Unpressed, the normal look has a raised double edge, while the flat look has an
    // edge only under the mouse.
    if (pressed && mFlat) {
        draw3dRect(painter, rect, shadow, highlight);
    } else if (pressed) {
        painter.setPen(shadow);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else if (!mFlat) {
        draw3dRect(painter, rect, highlight, darkShadow);
        draw3dRect(painter, rect.adjusted(1, 1, -1, -1), light, shadow);
    } else if (mHover) {
        draw3dRect(painter, rect, highlight, shadow);
    }
}

const QImage& CIconButton::shownIcon(bool pressed) const {
    // In check mode the icon tells checked from unchecked, so hovering must not change it.
    // Otherwise both pressing and hovering bring up mIconIn.
    const bool showIn = mCheckMode ? pressed : (pressed || mHover);
    return (!mIconOut.isNull() && !showIn) ? mIconOut : mIconIn;
}

// Returns the icon's top-left corner and narrows captionArea to the space beside or below it.
// Callers pass captionArea equal to rect.
QPoint CIconButton::iconPosition(const QRect& rect, QSize icon, QRect& captionArea) const {
    const int w = icon.width();
    const int h = icon.height();
    QPoint at;
    switch (mPlacement) {
        case kIconAbove:
            at = {rect.left() + (rect.width() - w) / 2, rect.top() + mVerticalMargin};
            captionArea.setTop(at.y() + h + 1);  // below the icon, never over it
            break;
        case kIconRight:
            // QRect::right() is the last pixel inside, hence the + 1. For a 100-pixel rectangle
            // from 0, a margin of 4 and a 16-pixel icon, the icon starts at 80 and the caption
            // area ends at 79.
            at = {rect.right() + 1 - mHorizontalMargin - w, rect.top() + (rect.height() - h) / 2};
            captionArea.setRight(at.x() - 1);
            break;
        // The caption area is left whole here, so the text is centred on the button as if there
        // were no icon.
        case kIconTopLeftCorner:
            at = {rect.left() + mHorizontalMargin, rect.top() + mVerticalMargin};
            break;
        default:
            at = {rect.left() + mHorizontalMargin, rect.top() + (rect.height() - h) / 2};
            // The caption area now starts at the first pixel right of the icon.
            captionArea.setLeft(captionArea.left() + w + mHorizontalMargin);
            break;
    }
    // With no caption to make room for, the horizontal placement no longer applies and the icon is
    // centred across the button.
    if (text().isEmpty()) {
        at.setX(rect.left() + (rect.width() - w) / 2);
        at.setY(mPlacement == kIconRight ? rect.top() : rect.top() + (rect.height() - h) / 2);
    }
    return at;
}

// The text is measured with wrapping inside captionArea, then a block of that size is centred
// there. Drawing and contentRects() share the result.
QRect CIconButton::captionBlock(const QFontMetrics& metrics, const QRect& captionArea, const QString& caption) {
    const QRect measured = metrics.boundingRect(captionArea, kCaptionFlags, caption);
    QRect block(QPoint(0, 0), measured.size());
    block.moveCenter(captionArea.center());
    return block;
}

// Gives the rectangles for the unpressed button, without the pressed offset. A missing icon or an
// empty caption leaves its rectangle null.
CIconButton::ContentRects CIconButton::contentRects() const {
    QRect inner = rect();
    if (!mFlat && isDefault()) inner.adjust(1, 1, -1, -1);  // the black frame drawBackground leaves
    ContentRects rects;
    QRect captionArea = inner;
    if (!mIconIn.isNull()) {
        const QImage& icon = shownIcon(false);
        rects.icon = QRect(iconPosition(inner, icon.size(), captionArea), icon.size());
    }
    const QString caption = shownCaption(text());
    if (!caption.isEmpty()) rects.caption = captionBlock(QFontMetrics(font()), captionArea, caption);
    return rects;
}

void CIconButton::drawIcon(QPainter& painter, const QRect& rect, QRect& captionArea, bool pressed,
                           bool disabled) {
    if (mIconIn.isNull()) return;
    const QImage& icon = shownIcon(pressed);
    // This call also narrows captionArea for drawCaption(), so it is needed even where the
    // position alone seems to matter.
    QPoint at = iconPosition(rect, icon.size(), captionArea);
    // In check mode pressed may just mean checked, and the contents should not stay shifted for as
    // long as the button is checked.
    if (pressed && !mCheckMode) at += mPressedOffset;
    if (disabled) {
        // The light copy goes down first, one pixel lower and to the right, so the dark one covers
        // most of it and only a bright rim remains.
        painter.drawImage(at + QPoint(1, 1), silhouette(icon, palette().color(QPalette::Light)));
        painter.drawImage(at, silhouette(icon, palette().color(QPalette::Dark)));
    } else {
        painter.drawImage(at, icon);
    }
}

void CIconButton::drawCaption(QPainter& painter, const QRect& captionArea, bool pressed, bool focused,
                              bool disabled) {
    const QString caption = shownCaption(text());
    if (caption.isEmpty()) return;
    painter.setFont(font());
    // The painter's font has to be set before its metrics are read, or the block would be sized
    // for another font.
    QRect block = captionBlock(painter.fontMetrics(), captionArea, caption);
    if (pressed && !mCheckMode) block.translate(mPressedOffset);
    if (disabled) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(block.translated(1, 1), kCaptionFlags, caption);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(block, kCaptionFlags, caption);
    } else {
        painter.setPen(pairFor(pressed, focused).text);
        painter.drawText(block, kCaptionFlags, caption);
    }
}

void CIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawItem(painter, rect(), currentState());
}

void CIconButton::mouseMovedOver(QPoint position, Qt::MouseButtons buttons) {
    if (!mFlat) return;
    // A drag that arrives with the left button already held does not light the button up.
    if ((buttons & Qt::LeftButton) && !mHover) return;
    // The state changes once on the way in, so further moves cause no repaints.
    if (rect().contains(position) && !mHover) {
        mHover = true;
        update();
    }
}

void CIconButton::endHover() {
    if (!mHover) return;
    mHover = false;
    update();
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
    mouseMovedOver(event->position().toPoint(), event->buttons());
    QPushButton::mouseMoveEvent(event);
}

void CIconButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A fast second click counts as a click of its own.
    mousePressEvent(event);
}

void CIconButton::enterEvent(QEnterEvent* event) {
    // Hover starts on entry as well, without waiting for a first move inside the button.
    mouseMovedOver(event->position().toPoint(), QGuiApplication::mouseButtons());
    QPushButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event) {
    endHover();
    QPushButton::leaveEvent(event);
}

// Losing the focus ends the hover even with the mouse still over the button; the next move inside
// starts it again.
void CIconButton::focusOutEvent(QFocusEvent* event) {
    endHover();
    QPushButton::focusOutEvent(event);
}

void CIconButton::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::EnabledChange:
            // A disabled button, or one in an inactive window, should not keep its hover look
            // while waiting for a leave event.
            if (!isEnabled()) endHover();
            break;
        case QEvent::ActivationChange:
            if (!isActiveWindow()) endHover();
            break;
        case QEvent::PaletteChange:
            // The stored colour pairs would otherwise keep the old palette's colours.
            resetColours();
            update();
            break;
        default: break;
    }
    QPushButton::changeEvent(event);
}

}  // namespace kvx
