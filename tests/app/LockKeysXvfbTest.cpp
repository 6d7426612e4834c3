// The lock-key panes' reading of the keyboard indicators, against a real X
// server (Xvfb): the locks are set through XKB as a key press would set them,
// and every query must tell them, also after the indicator positions were
// looked up again.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <X11/XKBlib.h>

#include "app/widgets/LockKeys.h"

namespace kvx {
namespace {

Display* display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void lock(bool caps, bool num) {
    Display* d = display();
    const unsigned numMask = XkbKeysymToModifiers(d, XStringToKeysym("Num_Lock"));
    const unsigned affected = LockMask | numMask;
    const unsigned values = (caps ? LockMask : 0u) | (num ? numMask : 0u);
    XkbLockModifiers(d, XkbUseCoreKbd, affected, values);
    XSync(d, False);
}

TEST(LockKeys, IndicatorsFollowTheLocks) {
    ASSERT_NE(display(), nullptr) << "not on X11";
    const struct {
        bool caps, num;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}, {false, false}};
    // Well over the queries between two lookups of the indicator positions.
    for (int round = 0; round < 60; ++round) {
        for (const auto& c : cases) {
            lock(c.caps, c.num);
            const std::optional<LockKeyState> keys = queryLockKeys();
            ASSERT_TRUE(keys.has_value());
            EXPECT_EQ(keys->caps, c.caps) << "round " << round;
            EXPECT_EQ(keys->num, c.num) << "round " << round;
            EXPECT_FALSE(keys->scroll);
        }
    }
}

}  // namespace
}  // namespace kvx

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
