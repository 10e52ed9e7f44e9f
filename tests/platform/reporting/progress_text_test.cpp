/*
 * Checks that ProgressText::update returns a new text only once the percentage is five or more
 * points past the last one shown. It returns an empty text on reaching 0 or 100, and std::nullopt
 * whenever the text should stay as it is.
 */
#include "reporting/progress_text.h"

#include <gtest/gtest.h>

using reporting::ProgressText;

TEST(ReportingProgressText, ChangesInStepsOfFivePointsAndEmptiesAtTheEnds)
{
    ProgressText progress;
    struct Step {
        int percent;
        std::optional<QString> shown;
    };
    const Step steps[] = {
        {0, std::nullopt},  // already empty
        {3, std::nullopt},  {5, "5%"},  {7, std::nullopt}, {9, std::nullopt},
        {10, "10%"},        {17, "17%"}, {21, std::nullopt}, {22, "22%"},
        {100, QString()},   {100, std::nullopt},
    };
    for (const Step& s : steps)
        EXPECT_EQ(progress.update(s.percent), s.shown) << s.percent << "%";
}

TEST(ReportingProgressText, SmallReportJumpsStraightToEmpty)
{
    ProgressText progress;
    EXPECT_EQ(progress.update(50), QString("50%"));
    EXPECT_EQ(progress.update(0), QString());
}
