#pragma once

#include <QImage>

namespace kvx {

// The second icon an icon button derives from its first. Both keep the icon's
// mask (its alpha); only the colours change, and black pixels stay black.

// Grey: g = trunc(0.587 G + 0.114 B + 0.299 R), written to all three channels.
QImage greyIconCopy(const QImage& icon);
// Darker: each channel c becomes trunc(c - 0.25 c).
QImage darkerIconCopy(const QImage& icon);

}  // namespace kvx
