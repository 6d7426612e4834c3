/*
 * Checks the about box's texts, layout and closing, and the dialog units its layout is measured
 * in. Expected geometry is computed through DialogUnits from the dialog's own font instead of
 * fixed pixels, so the layout checks hold for whatever font the test machine supplies. The last
 * test covers the unit conversion those checks rest on.
 */
#include "ui/widgets/CAboutDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/widgets/DialogUnits.h"

namespace kvx {
namespace {

TEST(AboutDlg, ShowsTheVersionOfTheProgramFile) {
    CAboutDlg about;  // this test program carries the version information
    EXPECT_EQ(about.windowTitle(), QStringLiteral("KVX-4100 Data Logger"));
    EXPECT_EQ(about.versionText(), QStringLiteral("Verzió 1.2.2.19"));
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("Verzió 1.2.2.19"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("aboutProduct"))->text(),
              QStringLiteral("Vendral KVX-4100 Data Logger"));
    EXPECT_TRUE(about.okButton()->isDefault());
}

// The path names no existing file, so no version can be read; the label's word and its trailing
// space remain.
TEST(AboutDlg, WithoutVersionInformationTheTextEndsAfterVersion) {
    CAboutDlg about(nullptr, QStringLiteral("/nonexistent/kvx4100"));
    EXPECT_EQ(about.versionText(), QStringLiteral("Verzió "));
}

TEST(AboutDlg, LaidOutFromTheTemplateInDialogUnits) {
    CAboutDlg about;
    const DialogUnits du(about.font());
    EXPECT_EQ(about.size(), du.size(207, 74));
    EXPECT_EQ(about.okButton()->geometry(), du.rect(79, 51, 50, 16));
    EXPECT_EQ(about.versionLabel()->geometry(), du.rect(54, 18, 114, 8));
    // The texts fit their template boxes.
    for (const char* name : {"aboutProduct", "aboutVersion", "aboutOwner"}) {
        const auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
}

TEST(AboutDlg, OkClosesTheModalBox) {
    CAboutDlg about;
    // Queued before exec(), which blocks: the zero timer fires once the modal loop runs, and
    // without the click the test would hang there.
    QTimer::singleShot(0, &about, [&] { about.okButton()->click(); });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

TEST(DialogUnits, ScaleWithTheFontsCharacterCell) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    const DialogUnits du(font);
    EXPECT_GT(du.baseWidth(), 3);
    EXPECT_GT(du.baseHeight(), 8);
    EXPECT_EQ(du.x(4), du.baseWidth());
    EXPECT_EQ(du.y(8), du.baseHeight());
    // 4 by 8 units make one base cell, so this rectangle starts one cell in and spans two cells
    // each way.
    EXPECT_EQ(du.rect(4, 8, 8, 16), QRect(du.baseWidth(), du.baseHeight(), 2 * du.baseWidth(), 2 * du.baseHeight()));
}

}  // namespace
}  // namespace kvx
