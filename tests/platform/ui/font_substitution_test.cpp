/*
 * Checks that after ui::installFontSubstitutions runs, a 9-point font requested under a layout
 * face name resolves, through QFontInfo, to a family that starts with the expected installed face.
 * Each case builds its own QApplication before installing the substitutions.
 */
#include "ui/font_substitution.h"

#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

struct FontCase {
    const char* requested;
    const char* resolvedFamilyPrefix;
};

class FontSubstitution : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontSubstitution, LayoutFaceResolvesToInstalledFace)
{
    int argc = 1;
    char arg0[] = "ui_tests";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    ui::installFontSubstitutions();

    QFont font(QString::fromUtf8(GetParam().requested), 9);
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family.startsWith(QString::fromUtf8(GetParam().resolvedFamilyPrefix)))
        << family.toStdString();
}

// The name generator calls the cases Song and Arial by index, because gtest parameter names must
// be plain identifiers.
INSTANTIATE_TEST_SUITE_P(LayoutFaces, FontSubstitution,
                         ::testing::Values(FontCase{"宋体", "AR PL UMing"},
                                           FontCase{"Arial", "Liberation Sans"}),
                         [](const auto& info) { return info.index == 0 ? "Song" : "Arial"; });

}  // namespace
