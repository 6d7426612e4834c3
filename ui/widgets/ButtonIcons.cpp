/*
 * Turns a button icon number into the resource path of its SVG drawing. A number outside the
 * switch gives an empty path, which loadIcon in CIconButton.cpp passes on as a null image.
 */
#include "ui/widgets/ButtonIcons.h"

namespace kvx {

QString buttonIconPath(int resourceId) {
    const char* name = nullptr;
    switch (resourceId) {
        case buttonicon::kDisconnect: name = "disconnect"; break;
        case buttonicon::kConnect: name = "connect"; break;
        case buttonicon::kMilOn: name = "mil_on"; break;
        case buttonicon::kClearCodes: name = "clear"; break;
        case buttonicon::kDelete: name = "delete"; break;
        case buttonicon::kSet: name = "set"; break;
        case buttonicon::kClose: name = "close"; break;
        case buttonicon::kMilOff: name = "mil_off"; break;
        default: return {};
    }
    return QStringLiteral(":/kvx/icons/button/%1.svg").arg(QLatin1String(name));
}

}  // namespace kvx
