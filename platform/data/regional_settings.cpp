#include "data/regional_settings.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace data {
namespace {

RegionalSettings& current()
{
    static RegionalSettings settings = RegionalSettings::chinesePrc();
    return settings;
}

// Maps where the locale puts the symbol, blank and sign of a formatted amount
// onto the pattern numbers the settings use.
int positivePattern(const QString& sample, const QString& symbol)
{
    const bool before = sample.startsWith(symbol);
    const bool blank = sample.contains(u' ') || sample.contains(QChar(0x00A0));
    return before ? (blank ? 2 : 0) : (blank ? 3 : 1);
}

int negativePattern(const QString& sample, const QString& symbol)
{
    static const char* const shapes[] = {"(S1)", "-S1",  "S-1",  "S1-",  "(1S)",  "-1S",
                                         "1-S",  "1S-",  "-1 S", "-S 1", "1 S-",  "S 1-",
                                         "S -1", "1- S", "(S 1)", "(1 S)"};
    QString shape = sample;
    shape.replace(QChar(0x00A0), u' ');
    shape.replace(symbol, QStringLiteral("S"));
    shape.replace(QRegularExpression(QStringLiteral("[0-9][0-9.,' ]*[0-9]|[0-9]")), QStringLiteral("1"));
    for (int i = 0; i < 16; ++i)
        if (shape == QLatin1String(shapes[i]))
            return i;
    return 1;
}

}  // namespace

const RegionalSettings& regionalSettings() { return current(); }

void setRegionalSettings(const RegionalSettings& settings) { current() = settings; }

RegionalSettings regionalSettingsFromSystem() { return regionalSettingsFrom(QLocale::system()); }

RegionalSettings regionalSettingsFrom(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return RegionalSettings::chinesePrc();

    RegionalSettings s;
    s.currencySymbol = locale.currencySymbol();
    s.decimalSeparator = locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().at(0);
    const QString one = locale.toCurrencyString(1.25);
    const qsizetype point = one.indexOf(s.decimalSeparator);
    s.currencyDecimals = point < 0 ? 0 : static_cast<int>(std::count_if(one.begin() + point + 1, one.end(), [](QChar c) { return c.isDigit(); }));
    s.positiveCurrencyFormat = positivePattern(locale.toCurrencyString(1), s.currencySymbol);
    s.negativeCurrencyFormat = negativePattern(locale.toCurrencyString(-1), s.currencySymbol);
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    for (QChar c : s.shortDateFormat) {
        if (!c.isLetter()) {
            s.dateSeparator = c;
            break;
        }
    }
    const QString qtTime = locale.timeFormat(QLocale::LongFormat);
    const bool twelveHour = qtTime.contains(QStringLiteral("AP"), Qt::CaseInsensitive);
    QString time = qtTime;
    time.remove(QRegularExpression(QStringLiteral("\\s*(t+|AP|ap)")));
    s.longTimeFormat = twelveHour ? time.trimmed() + QStringLiteral(" tt") : time.trimmed();
    s.timeAmString = locale.amText();
    s.timePmString = locale.pmText();
    return s;
}

}  // namespace data
