#include "app/widgets/LockKeys.h"

#include <QGuiApplication>

#if defined(KVX_HAVE_X11)
#include <X11/XKBlib.h>
#endif

namespace kvx {

std::optional<LockKeyState> queryLockKeys() {
#if defined(KVX_HAVE_X11)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    // The indicators by name: their bit positions differ between keyboard maps.
    auto indicator = [display](const char* name, bool& on) {
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None) return false;
        Bool state = False;
        if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return false;
        on = state != False;
        return true;
    };
    LockKeyState keys;
    if (!indicator("Caps Lock", keys.caps)) return std::nullopt;
    indicator("Num Lock", keys.num);
    indicator("Scroll Lock", keys.scroll);
    return keys;
#else
    return std::nullopt;
#endif
}

}  // namespace kvx
