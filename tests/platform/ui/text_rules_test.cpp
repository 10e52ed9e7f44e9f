/*
 * Checks two text helpers with table cases. defaultApplicationTitle cuts a program path to its
 * file name up to the first dot, and turns an all-capital name into a capitalised one.
 * lastResortText builds a two-line failure message with the address as eight upper-case hex
 * digits.
 */
#include "ui/app_title.h"
#include "ui/message_box.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

class DefaultTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(DefaultTitle, FollowsTheProgramFileName)
{
    EXPECT_EQ(ui::defaultApplicationTitle(QString::fromUtf8(GetParam().path)).toStdString(),
              GetParam().title);
}

// Dots in directories are ignored, as /a.b/ABC shows, and a name that starts with a dot gives an
// empty title.
INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultTitle,
    ::testing::Values(TitleCase{"/opt/haldrin/tarv", "tarv"}, TitleCase{"C:\\bin\\TARV.EXE", "Tarv"},
                      TitleCase{"/x/Tarv.Backup.exe", "Tarv"}, TitleCase{"my.prog.v2", "my"},
                      TitleCase{"/a.b/ABC", "Abc"}, TitleCase{"t", "t"}, TitleCase{".hidden", ""}));

}  // namespace

namespace {

TEST(LastResortText, NamesTheFailureAndEndsWithOneFullStop)
{
    EXPECT_EQ(ui::lastResortText(QStringLiteral("EResNotFound"), QStringLiteral("tarv"), 0x1a2b,
                                 QStringLiteral("资源 TDENGLU 没找到"))
                  .toStdString(),
              "异常 EResNotFound 发生在模块 tarv 中的 00001A2B 位置.\n资源 TDENGLU 没找到.");
    // A message that already ends in a full stop gets no second one, and an empty message leaves
    // the text ending at the line break.
    EXPECT_EQ(ui::lastResortText(QStringLiteral("E"), QStringLiteral("tarv"), 0, QStringLiteral("done."))
                  .toStdString(),
              "异常 E 发生在模块 tarv 中的 00000000 位置.\ndone.");
    EXPECT_TRUE(ui::lastResortText(QStringLiteral("E"), QStringLiteral("tarv"), 0, QString()).endsWith(u'\n'));
}

}  // namespace
