/*
 * Picks the face for a size being tried: 101 gives Arial Black, 100 Arial.
 */
#include "ui/widgets/FontSizeSearch.h"

#include "ui/widgets/ProgramFonts.h"

namespace kvx {

QFont FontSizeSearch::fontOfSize(int tenthsOfPoint) {
    return programFont(tenthsOfPoint >= kLastHeavySize ? kFontArialBlack : kFontArial, tenthsOfPoint);
}

}  // namespace kvx
