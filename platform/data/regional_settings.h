#pragma once

#include <QLocale>
#include <QString>

namespace data {

// The user's regional settings that shape how money, dates, times and
// decimal input are shown and read. Tests pin them explicitly; the program
// reads them from the system at start-up and on every announced change.
struct RegionalSettings {
    QString currencySymbol = QStringLiteral("¥");
    int currencyDecimals = 2;
    int positiveCurrencyFormat = 0;   // 0 "¥1", 1 "1¥", 2 "¥ 1", 3 "1 ¥"
    int negativeCurrencyFormat = 2;   // 0..15, as the Windows platform numbers them; 2 is "¥-1"
    QChar thousandSeparator = u',';
    QChar decimalSeparator = u'.';
    QString shortDateFormat = QStringLiteral("yyyy-M-d");
    QChar dateSeparator = u'-';
    QString longTimeFormat = QStringLiteral("H:mm:ss");
    QString timeAmString = QStringLiteral("上午");
    QString timePmString = QStringLiteral("下午");

    // The Chinese (PRC) settings the program was made for; the fallback where
    // the system's locale says nothing useful.
    static RegionalSettings chinesePrc() { return {}; }

    friend bool operator==(const RegionalSettings&, const RegionalSettings&) = default;
};

// The settings in force for the whole program (one window thread).
const RegionalSettings& regionalSettings();
void setRegionalSettings(const RegionalSettings& settings);

// Reads the settings from the system's locale, falling back to chinesePrc()
// where the locale is the "C" locale.
RegionalSettings regionalSettingsFromSystem();
RegionalSettings regionalSettingsFrom(const QLocale& locale);

}  // namespace data
