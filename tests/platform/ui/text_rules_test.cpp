#include "ui/app_title.h"
#include "ui/long_time.h"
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

INSTANTIATE_TEST_SUITE_P(
    Paths, DefaultTitle,
    ::testing::Values(TitleCase{"/opt/haldrin/tarv", "tarv"}, TitleCase{"C:\\bin\\TARV.EXE", "Tarv"},
                      TitleCase{"/x/Tarv.Backup.exe", "Tarv"}, TitleCase{"my.prog.v2", "my"},
                      TitleCase{"/a.b/ABC", "Abc"}, TitleCase{"t", "t"}, TitleCase{".hidden", ""}));

struct TimeCase {
    int hour, minute, second;
    const char* format;
    const char* shown;
};

class LongTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LongTime, FormatsByTheRegionalPattern)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(ui::formatLongTime(QTime(c.hour, c.minute, c.second), QString::fromUtf8(c.format),
                                 QStringLiteral("上午"), QStringLiteral("下午"))
                  .toStdString(),
              c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, LongTime,
    ::testing::Values(TimeCase{9, 5, 7, "H:mm:ss", "9:05:07"}, TimeCase{9, 5, 7, "HH:mm:ss", "09:05:07"},
                      TimeCase{0, 0, 0, "H:mm:ss", "0:00:00"}, TimeCase{23, 59, 59, "H:mm:ss", "23:59:59"},
                      TimeCase{13, 4, 0, "tt h:mm:ss", "下午 1:04:00"},
                      TimeCase{0, 30, 0, "h:mm:ss tt", "12:30:00 上午"},
                      TimeCase{7, 8, 9, "H'h'mm", "7h08"}));

}  // namespace

namespace {

TEST(LastResortText, NamesTheFailureAndEndsWithOneFullStop)
{
    EXPECT_EQ(ui::lastResortText(QStringLiteral("EResNotFound"), QStringLiteral("tarv"), 0x1a2b,
                                 QStringLiteral("资源 TDENGLU 没找到"))
                  .toStdString(),
              "异常 EResNotFound 发生在模块 tarv 中的 00001A2B 位置.\n资源 TDENGLU 没找到.");
    EXPECT_EQ(ui::lastResortText(QStringLiteral("E"), QStringLiteral("tarv"), 0, QStringLiteral("done."))
                  .toStdString(),
              "异常 E 发生在模块 tarv 中的 00000000 位置.\ndone.");
    EXPECT_TRUE(ui::lastResortText(QStringLiteral("E"), QStringLiteral("tarv"), 0, QString()).endsWith(u'\n'));
}

}  // namespace
