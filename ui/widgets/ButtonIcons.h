#pragma once

#include <QString>

namespace kvx {

// The icons of the dialogs' icon buttons, by resource number. The artwork is
// SVG under resources/icons/button/; an icon's size is its drawing's own size.
namespace buttonicon {
inline constexpr int kDisconnect = 145;
inline constexpr int kConnect = 146;
inline constexpr int kMilOn = 148;   // bright yellow engine symbol on black
inline constexpr int kClearCodes = 150;
inline constexpr int kDelete = 151;
inline constexpr int kSet = 153;
inline constexpr int kClose = 160;
inline constexpr int kMilOff = 163;  // the same symbol in dark olive
}  // namespace buttonicon

// The resource path of icon `resourceId`, or an empty string for an unknown number.
QString buttonIconPath(int resourceId);

}  // namespace kvx
