#include "data/regional_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionalSettings, CLocaleFallsBackToChinesePrc)
{
    EXPECT_EQ(data::regionalSettingsFrom(QLocale::c()), data::RegionalSettings::chinesePrc());
}

TEST(RegionalSettings, ReadsSeparatorsPatternsAndDateOrderFromALocale)
{
    const auto de = data::regionalSettingsFrom(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.currencySymbol, QString("€"));
    EXPECT_EQ(de.decimalSeparator, QChar(u','));
    EXPECT_EQ(de.thousandSeparator, QChar(u'.'));
    EXPECT_EQ(de.currencyDecimals, 2);
    EXPECT_EQ(de.positiveCurrencyFormat, 3);  // "1,00 €"
    EXPECT_EQ(de.negativeCurrencyFormat, 8);  // "-1,00 €"
    EXPECT_EQ(de.dateSeparator, QChar(u'.'));
    EXPECT_TRUE(de.shortDateFormat.startsWith(u'd')) << de.shortDateFormat.toStdString();

    const auto us = data::regionalSettingsFrom(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.positiveCurrencyFormat, 0);
    EXPECT_TRUE(us.longTimeFormat.endsWith(QStringLiteral("tt"))) << us.longTimeFormat.toStdString();
}

}  // namespace
