/*
 * Checks that programFont reads its size in tenths of a point (120 gives 12.0) and substitutes a
 * heavy face for Arial Black.
 */
#include "ui/widgets/ProgramFonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace kvx {
namespace {

TEST(ProgramFonts, ArialBlackIsDrawnWithAHeavySans) {
    const QFont font = programFont(kFontArialBlack, 120);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 12.0);
    // QFontInfo describes the font actually matched, not the one requested.
    const QFontInfo info(font);
    EXPECT_GE(info.weight(), QFont::Bold) << info.family().toStdString();
    EXPECT_NE(info.family(), QStringLiteral("Arial Black"));
}

TEST(ProgramFonts, ArialStaysRegular) {
    const QFont font = programFont(kFontArial, 100);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 10.0);
    EXPECT_LT(QFontInfo(font).weight(), QFont::DemiBold);
}

}  // namespace
}  // namespace kvx
