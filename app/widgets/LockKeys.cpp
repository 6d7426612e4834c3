#include "app/widgets/LockKeys.h"

#include <QGuiApplication>

#if defined(KVX_HAVE_X11)
#include <X11/XKBlib.h>
#endif

namespace kvx {

#if defined(KVX_HAVE_X11)
namespace {

// The lock indicators' positions in the keyboard's indicator bits. They
// differ between keyboard maps, so they are looked up by name; a lookup costs
// a round trip to the display server per indicator, so it is kept and done
// again now and then, in case the keyboard map changes meanwhile. Between
// lookups a query is one round trip for all three indicators.
struct IndicatorPositions {
    Display* display = nullptr;
    int queriesLeft = 0;  // until the next lookup
    int caps = -1;
    int num = -1;
    int scroll = -1;
};

constexpr int kQueriesPerLookup = 100;  // about every 10 s at the status bar's pace

int indicatorPosition(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return -1;
    int position = -1;
    Bool state = False;
    if (!XkbGetNamedIndicator(display, atom, &position, &state, nullptr, nullptr)) return -1;
    return position >= 0 && position < XkbNumIndicators ? position : -1;
}

bool bitAt(unsigned state, int position) { return position >= 0 && ((state >> position) & 1u) != 0; }

}  // namespace
#endif

std::optional<LockKeyState> queryLockKeys() {
#if defined(KVX_HAVE_X11)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    static IndicatorPositions positions;  // the user-interface thread's
    if (positions.display != display || positions.queriesLeft <= 0) {
        positions.display = display;
        positions.queriesLeft = kQueriesPerLookup;
        positions.caps = indicatorPosition(display, "Caps Lock");
        positions.num = indicatorPosition(display, "Num Lock");
        positions.scroll = indicatorPosition(display, "Scroll Lock");
    }
    --positions.queriesLeft;
    if (positions.caps < 0) return std::nullopt;
    unsigned state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    LockKeyState keys;
    keys.caps = bitAt(state, positions.caps);
    keys.num = bitAt(state, positions.num);
    keys.scroll = bitAt(state, positions.scroll);
    return keys;
#else
    return std::nullopt;
#endif
}

}  // namespace kvx
