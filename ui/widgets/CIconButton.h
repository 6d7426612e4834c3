#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>

namespace kvx {

// A push button that draws itself: an icon beside or above the caption, a flat
// look that lights up while the mouse is over it, a raised look, an embossed
// caption and icon when disabled, and a hint shown as its tooltip. All colours
// come from the palette's button roles.
class CIconButton : public QPushButton {
    Q_OBJECT

public:
    // Where the icon sits relative to the caption.
    enum Placement : int {
        kIconLeft = 0,
        kIconAbove = 1,
        kIconRight = 2,
        kIconTopLeftCorner = 3,  // caption centred over the whole button
    };
    // Second-icon choices of SetIconPair besides a resource number.
    static constexpr int kNoIcon = 0;
    static constexpr int kGreyCopy = -2;
    static constexpr int kDarkerCopy = -3;
    static constexpr int kHintMaxWidth = 400;
    static constexpr int kLinkTargetMaxChars = 259;

    // What one paint knows of the button, as a draw request carries it.
    struct ItemState {
        bool selected = false;
        bool focused = false;
        bool disabled = false;
    };
    struct ColourPair {
        QColor background;
        QColor text;
    };

    // Opens a link target; the default hands it to QDesktopServices.
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit CIconButton(const QString& caption = {}, QWidget* parent = nullptr);

    int SetFlatLook(bool flat, bool redraw = true);
    // Returns 4, changing nothing, for a value above 3.
    int SetImagePlacement(int placement, bool redraw = true);
    // `iconIn` shows while pressed or hovered, `iconOut` otherwise: kNoIcon,
    // kGreyCopy, kDarkerCopy or another resource number. Returns 1, dropping
    // both icons, when an icon cannot be read.
    int SetIconPair(int iconIn, int iconOut);
    // The same with the first icon given as an image.
    int SetIconPair(const QImage& iconIn, int iconOut);
    void SetHint(const QString& text, bool activate);
    int SetLinkTarget(const QString& target);

    // Check mode: each click toggles the check state (the QAbstractButton's checked state).
    void setCheckMode(bool on);
    bool checkMode() const { return mCheckMode; }
    int GetCheck() const;
    // 1 and 2 tick the button, anything else clears it; only in check mode.
    void SetCheck(int state);

    void setLinkOpener(LinkOpener opener) { mOpenLink = std::move(opener); }

    bool flatLook() const { return mFlat; }
    int imagePlacement() const { return mPlacement; }
    bool hovered() const { return mHover; }
    const QString& hint() const { return mHint; }
    bool hintActive() const { return mHintActive; }
    const QString& linkTarget() const { return mLinkTarget; }
    const QImage& iconIn() const { return mIconIn; }
    const QImage& iconOut() const { return mIconOut; }
    QPoint pressedOffset() const { return mPressedOffset; }
    int horizontalMargin() const { return mHorizontalMargin; }
    int verticalMargin() const { return mVerticalMargin; }

    // Where an unpressed paint puts the icon and the caption's text block, in
    // the button's pixels (empty rectangles for what it does not have).
    struct ContentRects {
        QRect icon;
        QRect caption;
    };
    ContentRects contentRects() const;

    // Paints the whole button into `rect` for the given state.
    void drawItem(QPainter& painter, const QRect& rect, const ItemState& state);
    // The state the next paint of the widget uses.
    ItemState currentState() const;

protected:
    // The steps of drawItem; `rect` is the area inside any focus frame.
    virtual void drawBackground(QPainter& painter, QRect& rect, bool pressed, bool focused);
    virtual void drawBorder(QPainter& painter, const QRect& rect, bool pressed);
    virtual void drawIcon(QPainter& painter, const QRect& rect, QRect& captionArea, bool pressed, bool disabled);
    virtual void drawCaption(QPainter& painter, const QRect& captionArea, bool pressed, bool focused, bool disabled);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onClicked();
    void mouseMovedOver(QPoint position, Qt::MouseButtons buttons);
    void endHover();
    void resetColours();
    const ColourPair& pairFor(bool pressed, bool focused) const;
    // The icon a paint shows: the second one while neither pressed nor hovered.
    const QImage& shownIcon(bool pressed) const;
    // Where the icon goes in `rect`; `captionArea` loses the icon's side.
    QPoint iconPosition(const QRect& rect, QSize icon, QRect& captionArea) const;
    // The caption's text block, centred in `captionArea`.
    static QRect captionBlock(const QFontMetrics& metrics, const QRect& captionArea, const QString& caption);
    void dropIcons();

    bool mFlat = true;
    int mPlacement = kIconLeft;
    int mHorizontalMargin = 3;
    int mVerticalMargin = 3;
    QPoint mPressedOffset{1, 1};
    QImage mIconIn;
    QImage mIconOut;
    bool mHover = false;
    bool mCheckMode = false;
    ColourPair mHoverColours;  // while hovered or pressed
    ColourPair mFocusColours;
    ColourPair mNormalColours;
    QString mHint;
    bool mHintActive = false;
    QString mLinkTarget;
    LinkOpener mOpenLink;
};

}  // namespace kvx
