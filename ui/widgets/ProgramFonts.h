#pragma once

#include <QFont>
#include <QString>

namespace kvx {

// Font families the program asks for by name. "Arial" and "Times New Roman"
// come from fontconfig (metric-compatible faces); "Arial Black" has no face on
// a usual Linux system, so it is mapped here, and only here, to a heavy sans.
inline const QString kFontArialBlack = QStringLiteral("Arial Black");
inline const QString kFontArial = QStringLiteral("Arial");
inline const QString kFontDialog = QStringLiteral("MS Shell Dlg");

// Registers the substitutions; called once at start-up (repeating it does no harm).
void installFontSubstitutions();

// A font by face name and size in tenths of a point. For "Arial Black" the
// heavy weight is set as well, so the substitute is drawn heavy.
QFont programFont(const QString& face, int tenthsOfPoint);

}  // namespace kvx
