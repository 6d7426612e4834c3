/*
 * Creates fonts by face name and makes sure the replacement families are registered before the
 * first one is built.
 */
#include "ui/widgets/ProgramFonts.h"

#include <QStringList>

namespace kvx {

void installFontSubstitutions() {
    // The initialiser of a local static runs once, so later calls do not add the families again.
    static const bool installed = [] {
        QFont::insertSubstitutions(kFontArialBlack, {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(kFontDialog, {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)installed;
}

QFont programFont(const QString& face, int tenthsOfPoint) {
    installFontSubstitutions();
    QFont font(face);
    font.setPointSizeF(tenthsOfPoint / 10.0);
    // The substitutes are ordinary sans faces, so the heaviness must be requested by weight; the
    // name is compared without regard to case.
    if (face.compare(kFontArialBlack, Qt::CaseInsensitive) == 0) font.setWeight(QFont::Black);
    return font;
}

}  // namespace kvx
