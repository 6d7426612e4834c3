/*
 * Checks the icon button mainly by its pixels: drawItem paints into an image, and the tests look
 * for known colours at computed places. TestButton fixes palette, font and size so that those
 * places can be worked out by hand; render passes the pressed, focused and disabled states in
 * directly, while hover has to be brought about with mouse events sent to the button. Other tests
 * cover clicks, check mode, link, hint and icon loading. With KVX_SHOTS_DIR set, many of the
 * images are saved as well.
 */
#include "ui/widgets/CIconButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QToolTip>

#include <optional>
#include <vector>

#include "resources/widgets/Resources.h"
#include "ui/widgets/ButtonIcons.h"
#include "ui/widgets/IconCopies.h"

namespace kvx {
namespace {

using State = CIconButton::ItemState;

// Button colours picked so that every role is told apart by its pixel.
const QColor kFace(192, 192, 192);
const QColor kText(0, 0, 96);
const QColor kHighlight(255, 255, 255);
const QColor kLight(224, 224, 224);
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
// Not a palette role: solid icons are filled with it, so boxOf finds the icon apart from border
// and caption.
const QColor kRed(255, 0, 0);

// The expected positions below are worked out from this size. A 10 by 8 icon centred in it lands
// at ((80 - 10) / 2, (50 - 8) / 2) = (35, 21).
constexpr QSize kSize(80, 50);

// Binds the colours to the roles the border is drawn with: Light and Midlight are the outer and
// inner lit edges, Shadow and Dark the outer and inner shaded ones. ButtonText serves both the
// caption and the focus dots.
QPalette testPalette() {
    QPalette p;
    p.setColor(QPalette::Button, kFace);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::Light, kHighlight);
    p.setColor(QPalette::Midlight, kLight);
    p.setColor(QPalette::Dark, kShadow);
    p.setColor(QPalette::Shadow, kDarkShadow);
    return p;
}

QImage solid(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A button with fixed colours and an unsmoothed font, so pixels can be compared exactly.
struct TestButton {
    explicit TestButton(const QString& caption = {}) : button(caption) {
        initResources();
        button.setPalette(testPalette());
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::NoAntialias);
        button.setFont(font);
        button.resize(kSize);
    }
    // Draws without showing the widget. The state holds pressed, focused and disabled, in that
    // order; look, default flag, hover and tick come from the button itself, so they must be set
    // before the call.
    QImage render(State state = {}) {
        QImage image(button.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);  // nothing of the button is this colour
        QPainter painter(&image);
        button.drawItem(painter, image.rect(), state);
        return image;
    }
    CIconButton button;
};

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// The bounding box of every pixel of `colour` inside `area` (the whole image when empty).
QRect boxOf(const QImage& image, const QColor& colour, QRect area = {}) {
    // An empty area means the whole image. The result starts as a null rectangle, which the union
    // ignores, so a colour that does not occur gives a null box and callers can test isNull().
    if (area.isEmpty()) area = image.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Delivers a mouse move straight to the button, without a real pointer or a visible window. The
// changed button is NoButton, as for every move; `buttons` tells which ones are held meanwhile.
void sendMove(CIconButton& button, QPoint position, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(position), button.mapToGlobal(QPointF(position)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
}

// Does nothing unless KVX_SHOTS_DIR is set. The image is enlarged four times for viewing, and a
// failed save does not fail the test.
void saveShot(const QImage& image, const char* name) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (!dir.isEmpty()) image.scaled(image.size() * 4).save(QDir(dir).filePath(QString::fromLatin1(name)));
}

TEST(IconButton, StartsFlatWithTheIconLeftAndThreePixelMargins) {
    CIconButton button;
    EXPECT_TRUE(button.flatLook());
    EXPECT_EQ(button.imagePlacement(), CIconButton::kIconLeft);
    EXPECT_EQ(button.horizontalMargin(), 3);
    EXPECT_EQ(button.verticalMargin(), 3);
    EXPECT_EQ(button.pressedOffset(), QPoint(1, 1));
    EXPECT_FALSE(button.hovered());
    EXPECT_FALSE(button.checkMode());
    EXPECT_TRUE(button.toolTip().isEmpty());
}

TEST(IconButton, PlacementAboveThreeIsRefused) {
    CIconButton button;
    for (int placement = 0; placement <= 3; ++placement) {
        EXPECT_EQ(button.SetImagePlacement(placement), 0);
        EXPECT_EQ(button.imagePlacement(), placement);
    }
    // Refusal is reported by the return value, and the placement stays at 3, the last one the loop
    // has set.
    EXPECT_EQ(button.SetImagePlacement(5), 4);
    EXPECT_EQ(button.imagePlacement(), 3);
    EXPECT_EQ(button.SetFlatLook(false), 0);
    EXPECT_FALSE(button.flatLook());
}

// The black frame needs the raised look together with focus or the default flag; the dots need the
// raised look and focus. The flat look shows neither, even when focused or default.
TEST(IconButton, FrameAndFocusRectangleOnlyInTheRaisedLook) {
    const struct {
        const char* name;
        bool flat, focused, isDefault;
        bool frame, focusDots;
    } cases[] = {
        {"raised focused", false, true, false, true, true},
        {"raised default", false, false, true, true, false},
        {"raised plain", false, false, false, false, false},
        {"flat focused", true, true, false, false, false},
        {"flat default", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestButton t;
        t.button.SetFlatLook(c.flat);
        t.button.setDefault(c.isDefault);
        // Focus is passed in through the state, so the button needs no active window; the default
        // flag has been set on the widget itself.
        const QImage image = t.render({false, c.focused, false});
        const int w = image.width();
        const int h = image.height();
        if (c.frame) {
            for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0)})
                EXPECT_EQ(at(image, p.x(), p.y()), QColor(Qt::black)) << p.x() << "," << p.y();
            // The raised border starts inside the frame.
            EXPECT_EQ(at(image, 1, h / 2), kHighlight);
            EXPECT_EQ(at(image, 2, h / 2), kLight);
        } else {
            EXPECT_NE(at(image, 0, 0), QColor(Qt::black));
        }
        // The dotted rectangle runs 4 pixels inside the button, one pixel on, one off.
        int dots = 0;
        for (int x = 5; x < w - 5; ++x) {
            if (at(image, x, 4) == kText) ++dots;
            if (c.focusDots) {
                // Exactly one of two neighbouring pixels may be dotted, which catches both a solid
                // line and a gap of two.
                EXPECT_NE(at(image, x, 4) == kText, at(image, x + 1, 4) == kText) << x;
            }
        }
        for (int y = 5; y < h - 5; ++y) {
            if (at(image, 4, y) == kText) ++dots;
            if (at(image, w - 5, y) == kText) ++dots;
        }
        if (c.focusDots) {
            // The top edge gives 35 dots from its 70 alternating pixels, less than w / 2 = 40, so
            // the sides must be dotted too for this to pass.
            EXPECT_GT(dots, w / 2);
            // There is no caption, so pixels in the text colour can come from the focus rectangle
            // alone: 72 by 42 pixels, starting at (4, 4).
            EXPECT_EQ(boxOf(image, kText), QRect(4, 4, w - 8, h - 8));
        } else {
            EXPECT_EQ(dots, 0);
        }
        saveShot(image, c.flat ? (c.focused ? "flat_focused.png" : "flat_default.png")
                               : (c.focused ? "raised_focused.png"
                                            : (c.isDefault ? "raised_default.png" : "raised_plain.png")));
    }
}

// Reads the two outermost pixels at the left and right edge and the outermost one at the top. The
// raised look has a border two pixels deep; the pressed and hovered looks have one pixel, with the
// face colour right behind it. Pressing swaps the lit and shaded sides in the flat look, while the
// raised look turns to shadow on both.
TEST(IconButton, BorderOfEachLook) {
    const struct {
        const char* name;
        bool flat, pressed, hover;
        QColor left, secondLeft, right, secondRight, top;
    } cases[] = {
        {"raised", false, false, false, kHighlight, kLight, kDarkShadow, kShadow, kHighlight},
        {"raised pressed", false, true, false, kShadow, kFace, kShadow, kFace, kShadow},
        {"flat", true, false, false, kFace, kFace, kFace, kFace, kFace},
        {"flat hovered", true, false, true, kHighlight, kFace, kShadow, kFace, kHighlight},
        {"flat pressed", true, true, false, kShadow, kFace, kHighlight, kFace, kShadow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestButton t;
        t.button.SetFlatLook(c.flat);
        // Hover is not part of the drawn state, so it has to be reached with a mouse move before
        // rendering.
        if (c.hover) sendMove(t.button, QPoint(10, 10), Qt::NoButton);
        ASSERT_EQ(t.button.hovered(), c.hover);
        const QImage image = t.render({c.pressed, false, false});
        const int w = image.width();
        const int y = image.height() / 2;
        EXPECT_EQ(at(image, 0, y), c.left);
        EXPECT_EQ(at(image, 1, y), c.secondLeft);
        EXPECT_EQ(at(image, w - 1, y), c.right);
        EXPECT_EQ(at(image, w - 2, y), c.secondRight);
        EXPECT_EQ(at(image, w / 2, 0), c.top);
        // The button has neither caption nor icon, so its middle must keep the plain face colour.
        EXPECT_EQ(at(image, w / 2, y), kFace);
    }
}

// With a caption the icon keeps the 3-pixel margin at its side and is centred in the other
// direction; placement 3 puts it in the top left corner. Without a caption it is centred both
// ways, except for placement 2, where it sits at the very top, at (35, 0).
TEST(IconButton, IconPositionByPlacement) {
    const QSize icon(10, 8);
    const struct {
        const char* caption;
        int placement;
        QPoint topLeft;
    } cases[] = {
        {"Ab", 0, {3, (50 - 8) / 2}},
        {"Ab", 1, {(80 - 10) / 2, 3}},
        {"Ab", 2, {80 - 3 - 10, (50 - 8) / 2}},
        {"Ab", 3, {3, 3}},
        {"", 0, {(80 - 10) / 2, (50 - 8) / 2}},
        {"", 1, {(80 - 10) / 2, (50 - 8) / 2}},
        {"", 2, {(80 - 10) / 2, 0}},
        {"", 3, {(80 - 10) / 2, (50 - 8) / 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " placement " + std::to_string(c.placement));
        TestButton t(QString::fromLatin1(c.caption));
        ASSERT_EQ(t.button.SetIconPair(solid(icon, kRed), CIconButton::kNoIcon), 0);
        t.button.SetImagePlacement(c.placement);
        const QImage image = t.render();
        EXPECT_EQ(boxOf(image, kRed), QRect(c.topLeft, icon));
        const QRect caption = boxOf(image, kText);
        // Without a caption no pixel may have the text colour, and the position checks further
        // down have nothing to compare.
        if (*c.caption == '\0') {
            EXPECT_TRUE(caption.isNull());
            continue;
        }
        ASSERT_FALSE(caption.isNull());
        const QRect iconBox(c.topLeft, icon);
        if (c.placement == 0) {
            // The icon covers x = 3 to 12. Skipping past it and another 3-pixel margin, the
            // caption may start at 16 at the earliest.
            EXPECT_GE(caption.left(), iconBox.right() + 1 + 3);
        }
        if (c.placement == 1) {
            EXPECT_GT(caption.top(), iconBox.bottom());
        }
        if (c.placement == 2) {
            EXPECT_LT(caption.right(), iconBox.left());
        }
        if (c.placement == 3) {  // centred over the whole button
            // The inked pixels of the glyphs need not be centred within their line, hence the
            // tolerance of 2 pixels around the button's middle at (40, 25).
            EXPECT_LE(std::abs(caption.center().x() - 40), 2);
            EXPECT_LE(std::abs(caption.center().y() - 25), 2);
        }
    }
}

// The caption holds a carriage return and line feed, which must give two lines of text under the
// icon.
TEST(IconButton, TwoLineCaptionBelowAnIconThreePixelsFromTheTop) {
    TestButton t(QStringLiteral("Olvasás\r\nMode 3."));
    t.button.resize(75, 72);
    t.button.SetFlatLook(false);
    ASSERT_EQ(t.button.SetIconPair(solid({32, 32}, kRed), CIconButton::kNoIcon), 0);
    t.button.SetImagePlacement(CIconButton::kIconAbove);
    const QImage image = t.render();
    const QRect icon = boxOf(image, kRed);
    // Integer division gives (75 - 32) / 2 = 21, leaving 21 pixels on the left of the icon and 22
    // on the right.
    EXPECT_EQ(icon, QRect((75 - 32) / 2, 3, 32, 32));
    // The search leaves out the two border pixels on every side.
    const QRect caption = boxOf(image, kText, image.rect().adjusted(2, 2, -2, -2));
    ASSERT_FALSE(caption.isNull());
    EXPECT_GT(caption.top(), icon.bottom());
    EXPECT_GT(caption.height(), QFontMetrics(t.button.font()).height());  // two lines
    saveShot(image, "raised_icon_above_two_lines.png");
}

TEST(IconButton, GreyAndDarkerCopiesFollowTheirFormulas) {
    QImage icon(4, 1, QImage::Format_ARGB32);
    icon.setPixelColor(0, 0, QColor(255, 0, 0));
    icon.setPixelColor(1, 0, QColor(0, 255, 0));
    icon.setPixelColor(2, 0, QColor(0, 0, 0));
    icon.setPixelColor(3, 0, QColor(200, 100, 40));
    const QImage grey = greyIconCopy(icon);
    // Grey is 0.299 red + 0.587 green + 0.114 blue, with the fraction dropped: 255 * 0.299 = 76.2
    // gives 76, and 255 * 0.587 = 149.7 gives 149, not 150.
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(76, 76, 76));
    EXPECT_EQ(grey.pixelColor(1, 0), QColor(149, 149, 149));
    EXPECT_EQ(grey.pixelColor(2, 0), QColor(0, 0, 0));
    EXPECT_EQ(grey.pixelColor(3, 0), QColor(123, 123, 123));  // 58.7 + 4.56 + 59.8
    const QImage darker = darkerIconCopy(icon);
    // The darker copy keeps three quarters of each channel, again cut to a whole number: 255 *
    // 0.75 = 191.25 gives 191, and 200, 100, 40 become 150, 75, 30.
    EXPECT_EQ(darker.pixelColor(0, 0), QColor(191, 0, 0));
    EXPECT_EQ(darker.pixelColor(1, 0), QColor(0, 191, 0));
    EXPECT_EQ(darker.pixelColor(2, 0), QColor(0, 0, 0));
    EXPECT_EQ(darker.pixelColor(3, 0), QColor(150, 75, 30));
    // The mask is kept.
    QImage clear(1, 1, QImage::Format_ARGB32);
    clear.setPixelColor(0, 0, QColor(255, 0, 0, 0));
    // Full transparency must survive the copy; otherwise the area around an icon's shape would
    // turn into a visible block.
    EXPECT_EQ(qAlpha(greyIconCopy(clear).pixel(0, 0)), 0);
}

// In the flat look the second icon, here the grey copy, is the resting one; the first takes its
// place under the mouse or while pressed. Three differently coloured pixels tell the two apart.
TEST(IconButton, TheGreyCopyShowsUntilTheMouseIsOver) {
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixelColor(0, 0, QColor(255, 0, 0));
    icon.setPixelColor(1, 0, QColor(0, 255, 0));
    icon.setPixelColor(2, 0, QColor(0, 0, 0));
    TestButton t;
    ASSERT_EQ(t.button.SetIconPair(icon, CIconButton::kGreyCopy), 0);
    // A 3 by 1 icon without a caption is centred, which puts its first pixel at (38, 24).
    const QPoint origin((80 - 3) / 2, (50 - 1) / 2);
    const auto pixels = [&](const QImage& image) {
        return std::vector<QColor>{at(image, origin.x(), origin.y()), at(image, origin.x() + 1, origin.y()),
                                   at(image, origin.x() + 2, origin.y())};
    };
    EXPECT_EQ(pixels(t.render()), (std::vector<QColor>{QColor(76, 76, 76), QColor(149, 149, 149), QColor(0, 0, 0)}));
    // Pressed: the first icon, moved by the pressed offset.
    const QImage pressed = t.render({true, false, false});
    // The red first pixel has moved from (38, 24) to (39, 25), and it is red rather than grey
    // because pressing selects the first icon.
    EXPECT_EQ(at(pressed, origin.x() + 1, origin.y() + 1), kRed);
    sendMove(t.button, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(pixels(t.render()), (std::vector<QColor>{kRed, QColor(0, 255, 0), QColor(0, 0, 0)}));
}

TEST(IconButton, PressedMovesIconAndCaptionByTheOffset) {
    TestButton t(QStringLiteral("OK"));
    ASSERT_EQ(t.button.SetIconPair(solid({10, 8}, kRed), CIconButton::kNoIcon), 0);
    for (const bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "flat" : "raised");
        t.button.SetFlatLook(flat);
        // Restricts the caption search to the area inside the margins, from 3 to 76 across and 3
        // to 46 down. The caption has to stay within it in both states, or its box would be
        // clipped and the shift would not match.
        const QRect interior = QRect(QPoint(0, 0), kSize).adjusted(3, 3, -3, -3);
        const QImage up = t.render();
        const QImage down = t.render({true, false, false});
        EXPECT_EQ(boxOf(down, kRed), boxOf(up, kRed).translated(1, 1));
        EXPECT_EQ(boxOf(down, kText, interior), boxOf(up, kText, interior).translated(1, 1));
        saveShot(down, flat ? "flat_pressed.png" : "raised_pressed.png");
    }
}

// A left button held when the pointer arrives belongs to a press begun elsewhere or in progress,
// so it must not light the button; a held right button makes no difference.
TEST(IconButton, HoverOnlyInTheFlatLookAndNotWhileTheLeftButtonIsHeld) {
    const struct {
        const char* name;
        bool flat;
        Qt::MouseButtons held;
        bool hovered;
    } cases[] = {
        {"flat, no button", true, Qt::NoButton, true},
        {"flat, left held", true, Qt::LeftButton, false},
        {"flat, right held", true, Qt::RightButton, true},
        {"raised, no button", false, Qt::NoButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestButton t(QStringLiteral("OK"));
        t.button.SetFlatLook(c.flat);
        sendMove(t.button, QPoint(20, 20), c.held);
        EXPECT_EQ(t.button.hovered(), c.hovered);
        const QImage image = t.render();
        // The raised border has the highlight colour at its left edge even without hover, so the
        // pixel tells hover apart in the flat look alone.
        EXPECT_EQ(at(image, 0, 25) == kHighlight, c.hovered || !c.flat);
        if (c.flat) saveShot(image, c.hovered ? "flat_hovered.png" : "flat_plain.png");
    }
}

TEST(IconButton, HoverEndsOnLeaveFocusLossAndDisabling) {
    // The ways hover can end. Leaving and losing focus are sent as events; disabling and switching
    // to the raised look are calls on the button, after which hover must be off without any
    // further mouse event.
    const struct {
        const char* name;
        std::function<void(CIconButton&)> end;
    } cases[] = {
        {"leave", [](CIconButton& b) { QEvent leave(QEvent::Leave); QApplication::sendEvent(&b, &leave); }},
        {"focus out",
         [](CIconButton& b) { QFocusEvent out(QEvent::FocusOut); QApplication::sendEvent(&b, &out); }},
        {"disabled", [](CIconButton& b) { b.setEnabled(false); }},
        {"raised look", [](CIconButton& b) { b.SetFlatLook(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestButton t;
        sendMove(t.button, QPoint(20, 20), Qt::NoButton);
        ASSERT_TRUE(t.button.hovered());
        // Once lit, holding the left button keeps it lit.
        sendMove(t.button, QPoint(21, 20), Qt::LeftButton);
        EXPECT_TRUE(t.button.hovered());
        c.end(t.button);
        EXPECT_FALSE(t.button.hovered());
    }
}

// Embossing draws each shape twice, in the highlight colour one pixel down and right, and in the
// shadow colour at the normal place. The enabled image serves as the reference for where the
// shapes belong.
TEST(IconButton, DisabledCaptionAndIconAreEmbossed) {
    TestButton t(QStringLiteral("Mm"));
    ASSERT_EQ(t.button.SetIconPair(solid({10, 8}, kRed), CIconButton::kNoIcon), 0);
    const QImage enabled = t.render();
    const QImage disabled = t.render({false, false, true});
    saveShot(enabled, "flat_enabled_icon.png");
    saveShot(disabled, "flat_disabled.png");

    EXPECT_FALSE(boxOf(enabled, kText).isNull());
    // A flat button without hover has no highlight in its border, so highlight found in the
    // disabled image belongs to the embossing.
    EXPECT_TRUE(boxOf(enabled, kHighlight).isNull());
    EXPECT_TRUE(boxOf(disabled, kText).isNull());
    EXPECT_TRUE(boxOf(disabled, kRed).isNull());

    // Shadow at the caption's place, highlight showing one pixel right and down of it.
    const QRect iconBox(3, 21, 10, 8);
    // The search area is one pixel larger on every side than the icon, so the equality also shows
    // that no shadow spills over its edge.
    EXPECT_EQ(boxOf(disabled, kShadow, iconBox.adjusted(-1, -1, 1, 1)), iconBox);
    // The highlight copy is shifted by one pixel, so it shows just outside the bottom right
    // corner, at (13, 29).
    EXPECT_EQ(at(disabled, iconBox.right() + 1, iconBox.bottom() + 1), kHighlight);
    // Starts at x = 16, beyond the icon and the margin, and runs to the right edge, so the icon's
    // own shadow and highlight stay out of the caption's boxes.
    const QRect captionArea(iconBox.right() + 4, 0, kSize.width() - iconBox.right() - 4, kSize.height());
    const QRect shadow = boxOf(disabled, kShadow, captionArea);
    const QRect highlight = boxOf(disabled, kHighlight, captionArea);
    ASSERT_FALSE(shadow.isNull());
    ASSERT_FALSE(highlight.isNull());
    // The shadow copy must cover the same box as the normal caption, which shows that it is the
    // highlight that is shifted.
    EXPECT_EQ(shadow, boxOf(enabled, kText, captionArea));
    EXPECT_EQ(highlight.bottomRight(), shadow.bottomRight() + QPoint(1, 1));
    for (int y = shadow.top(); y <= shadow.bottom(); ++y) {
        for (int x = shadow.left(); x <= shadow.right(); ++x) {
            if (at(enabled, x, y) != kText) continue;
            const QColor below = at(disabled, x + 1, y + 1);
            // Where strokes are close together, the shadow of one covers the highlight of its
            // neighbour, so either colour is right at the shifted place.
            EXPECT_TRUE(below == kHighlight || below == kShadow) << x << "," << y;
        }
    }
    TestButton raised(QStringLiteral("Mm"));
    raised.button.SetFlatLook(false);
    // Drawn for the saved picture; nothing about it is checked here.
    saveShot(raised.render({false, false, true}), "raised_disabled.png");
}

TEST(IconButton, CheckModeTogglesOnEachClick) {
    TestButton t(QStringLiteral("OK"));
    t.button.SetFlatLook(false);
    ASSERT_EQ(t.button.SetIconPair(solid({10, 8}, kRed), CIconButton::kNoIcon), 0);
    // Taken before check mode is switched on, to compare with the icon's place in the ticked
    // state.
    const QRect iconUp = boxOf(t.render(), kRed);
    t.button.SetCheck(1);  // not in check mode yet: ignored
    EXPECT_EQ(t.button.GetCheck(), 0);

    t.button.setCheckMode(true);
    EXPECT_TRUE(t.button.checkMode());
    // The button starts unticked, so three clicks give 1, 0 and 1, which leaves it ticked for the
    // SetCheck cases below.
    for (const int expected : {1, 0, 1}) {
        t.button.click();
        EXPECT_EQ(t.button.GetCheck(), expected);
        const QImage image = t.render();
        EXPECT_EQ(at(image, 0, 25), expected ? kShadow : kHighlight);  // ticked looks pressed
        EXPECT_EQ(boxOf(image, kRed), iconUp);                       // but does not move
        if (expected) saveShot(image, "raised_checked.png");
    }
    // These run in order, each on the state left by the one before. 2 reads back as 1, while 3 and
    // -1 read back as 0; since 3 follows a ticked state, its 0 shows that the value clears the
    // tick rather than being ignored.
    const struct {
        int value, state;
    } sets[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}};
    for (const auto& s : sets) {
        t.button.SetCheck(s.value);
        EXPECT_EQ(t.button.GetCheck(), s.state) << s.value;
    }
}

TEST(IconButton, ClickOpensTheLinkTargetOutsideCheckMode) {
    TestButton t(QStringLiteral("Web"));
    std::vector<QUrl> opened;
    // Replaces the opener with one that records the address, so the test does not start a browser.
    t.button.setLinkOpener([&](const QUrl& url) { opened.push_back(url); });
    t.button.click();
    EXPECT_TRUE(opened.empty());  // no target

    EXPECT_EQ(t.button.SetLinkTarget(QStringLiteral("https://example.org/kvx")), 0);
    QSignalSpy clicked(&t.button, &QAbstractButton::clicked);
    t.button.click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/kvx")));
    EXPECT_EQ(clicked.count(), 1);  // the owner still hears the click

    t.button.setCheckMode(true);
    t.button.click();
    // In check mode a click toggles the tick instead, so the count stays at the one earlier
    // opening although the target is still set.
    EXPECT_EQ(opened.size(), 1u);

    // An overlong target is cut to the limit, not refused.
    t.button.SetLinkTarget(QString(300, QLatin1Char('a')));
    EXPECT_EQ(t.button.linkTarget().size(), CIconButton::kLinkTargetMaxChars);
}

// The second press of a double click arrives as its own event type, in the order press, release,
// double click, release. Unless it is handled like a press, fast clicking would lose every other
// click.
TEST(IconButton, DoubleClickCountsAsAPress) {
    TestButton t(QStringLiteral("OK"));
    QSignalSpy clicked(&t.button, &QAbstractButton::clicked);
    const QPointF p(10, 10);
    const QPointF g = t.button.mapToGlobal(p);
    // The last button argument is what is held after the event, so it names the left button for
    // the presses and none for the release.
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&t.button, &press);
    QApplication::sendEvent(&t.button, &release);
    QApplication::sendEvent(&t.button, &dbl);
    EXPECT_TRUE(t.button.isDown());
    QApplication::sendEvent(&t.button, &release);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(IconButton, HintIsTheTooltipOnceActivated) {
    CIconButton button;
    // The text is stored even when the hint is not activated; just the tooltip stays empty.
    button.SetHint(QStringLiteral("Ablak bezárása"), false);
    EXPECT_EQ(button.hint(), QStringLiteral("Ablak bezárása"));
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.SetHint(QStringLiteral("Ablak bezárása"), true);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Ablak bezárása"));

    QString longHint;
    for (int i = 0; i < 40; ++i) longHint += QStringLiteral("adatblokk ");
    // Trimming removes the blank after the last word, so that the joined lines can equal the text
    // exactly.
    button.SetHint(longHint.trimmed(), true);
    const QStringList lines = button.toolTip().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines)
        EXPECT_LE(QFontMetrics(QToolTip::font()).horizontalAdvance(line), CIconButton::kHintMaxWidth) << line.toStdString();
    // Putting a blank back at each line break restores the text, so wrapping has neither split nor
    // dropped a word.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), longHint.trimmed());
    // Setting a hint without activating it also takes away the tooltip that was showing before.
    button.SetHint(QStringLiteral("x"), false);
    EXPECT_TRUE(button.toolTip().isEmpty());
}

TEST(IconButton, IconsLoadFromTheResourcesAtTheirOwnSize) {
    // These buttons are made without TestButton, so the resources have to be registered here
    // before an icon is loaded by number.
    initResources();
    const struct {
        int id;
        QSize size;
    } icons[] = {
        {buttonicon::kDisconnect, {32, 32}}, {buttonicon::kConnect, {32, 32}}, {buttonicon::kMilOn, {32, 32}},
        {buttonicon::kClearCodes, {32, 32}}, {buttonicon::kDelete, {16, 16}},  {buttonicon::kSet, {16, 16}},
        {buttonicon::kClose, {16, 16}},      {buttonicon::kMilOff, {32, 32}},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.id);
        CIconButton button;
        ASSERT_EQ(button.SetIconPair(icon.id, CIconButton::kDarkerCopy), 0);
        EXPECT_EQ(button.iconIn().size(), icon.size);
        EXPECT_EQ(button.iconOut().size(), icon.size);
        // Looks for at least one fully transparent pixel, which shows that the icon was loaded
        // with its mask.
        EXPECT_FALSE(boxOf(button.iconIn().convertToFormat(QImage::Format_ARGB32), QColor(0, 0, 0, 0)).isNull());
    }
    CIconButton button;
    ASSERT_EQ(button.SetIconPair(buttonicon::kConnect, buttonicon::kDisconnect), 0);
    EXPECT_FALSE(button.iconOut().isNull());
    // An unknown icon drops both.
    EXPECT_EQ(button.SetIconPair(buttonicon::kConnect, 999), 1);
    EXPECT_TRUE(button.iconIn().isNull());
    EXPECT_TRUE(button.iconOut().isNull());
    EXPECT_EQ(button.SetIconPair(999, CIconButton::kNoIcon), 1);
    EXPECT_TRUE(button.iconIn().isNull());
}

// Samples one pixel of the ground and one of the symbol. Yellow and olive both have red and green
// well above blue, so brightness is what separates the lit icon from the unlit one.
TEST(IconButton, TheMilIconsAreYellowAndOliveOnBlack) {
    initResources();
    const struct {
        int id;
        bool bright;
    } mil[] = {{buttonicon::kMilOn, true}, {buttonicon::kMilOff, false}};
    for (const auto& m : mil) {
        CIconButton button;
        ASSERT_EQ(button.SetIconPair(m.id, CIconButton::kNoIcon), 0);
        const QImage icon = button.iconIn();
        EXPECT_EQ(icon.pixelColor(7, 6), QColor(0, 0, 0)) << m.id;  // black ground
        const QColor symbol = icon.pixelColor(16, 20);
        EXPECT_GT(symbol.red(), symbol.blue() + 40) << m.id;
        EXPECT_GT(symbol.green(), symbol.blue() + 40) << m.id;
        // value() is the largest of the three channels, so the limit of 200 parts bright yellow
        // from dark olive.
        EXPECT_EQ(symbol.value() > 200, m.bright) << m.id;
    }
}

TEST(IconButton, PaintsItselfThroughTheWidget) {
    TestButton t(QStringLiteral("Bezár"));
    t.button.SetFlatLook(false);
    ASSERT_EQ(t.button.SetIconPair(buttonicon::kClose, CIconButton::kNoIcon), 0);
    t.button.SetImagePlacement(CIconButton::kIconRight);
    t.button.resize(75, 24);
    // Comparing two images needs the same pixel format on both sides, and render() produces RGB32.
    const QImage grabbed = t.button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed.size(), QSize(75, 24));
    EXPECT_EQ(grabbed.pixelColor(0, 12), kHighlight);
    // The whole image must match a direct drawItem call with the button's current state, which
    // ties the pixel tests above to what the widget really paints.
    EXPECT_EQ(grabbed, t.render(t.button.currentState()));
    saveShot(grabbed, "raised_close_icon_right.png");
}

// Produces pictures of captioned buttons in the sizes listed, with the default palette and font
// instead of the test ones. It checks just that the icons load and the files can be written, and
// is skipped when no directory is given.
TEST(IconButton, PanelButtonShots) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KVX_SHOTS_DIR not set";
    const struct {
        const char* caption;
        int icon;
        int placement;
        QSize size;
        const char* file;
    } panel[] = {
        {"Csatlakozás", buttonicon::kConnect, 1, {75, 72}, "panel_connect.png"},
        {"Kapcsolat bontása", buttonicon::kDisconnect, 1, {75, 72}, "panel_disconnect.png"},
        {"Hibakódok olvasása\r\nMode 3.", buttonicon::kMilOn, 1, {75, 72}, "panel_mode3_mil_on.png"},
        {"Hibakódok olvasása\r\nMode 3.", buttonicon::kMilOff, 1, {75, 72}, "panel_mode3_mil_off.png"},
        {"Hibakódok törlése", buttonicon::kClearCodes, 1, {75, 72}, "panel_clear_codes.png"},
        {"Beállít", buttonicon::kSet, 0, {75, 24}, "panel_set.png"},
        {"Töröl", buttonicon::kDelete, 0, {75, 22}, "panel_delete.png"},
        {"Bezár", buttonicon::kClose, 2, {75, 24}, "panel_close.png"},
    };
    for (const auto& b : panel) {
        CIconButton button(QString::fromUtf8(b.caption));
        // Must come before SetIconPair, which loads the icon from the resources.
        initResources();
        button.SetFlatLook(false);
        ASSERT_EQ(button.SetIconPair(b.icon, CIconButton::kNoIcon), 0);
        button.SetImagePlacement(b.placement);
        button.resize(b.size);
        EXPECT_TRUE(button.grab().toImage().scaled(b.size * 3).save(QDir(dir).filePath(QString::fromLatin1(b.file))));
    }
}

}  // namespace
}  // namespace kvx
