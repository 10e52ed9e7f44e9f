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

// What a locale's time pattern says about the clock: 12 or 24 hours, a
// leading zero on the hour, the separator after the hour, and whether the
// morning/afternoon text comes before the time.
struct TimeShape {
    bool found = false;
    bool twelveHour = false;
    bool hourLeadingZero = false;
    bool markerFirst = false;
    QChar separator;  // null when the pattern puts no punctuation after the hour
};

TimeShape timeShapeOf(const QString& pattern)
{
    TimeShape shape;
    qsizetype hourAt = -1;
    qsizetype markerAt = -1;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {  // a quoted literal
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // Qt writes the marker as a, A, ap or AP in any case; a day period
        // that Qt passes through from the locale data (B, b) stands for it too.
        const bool marker = c == u'a' || c == u'A' || c == u'b' || c == u'B';
        if (marker && markerAt < 0) {
            markerAt = i;
            if (i + 1 < pattern.size() && (pattern[i + 1] == u'p' || pattern[i + 1] == u'P'))
                ++run;
        } else if ((c == u'h' || c == u'H') && hourAt < 0) {
            hourAt = i;
            shape.hourLeadingZero = run >= 2;
            if (i + run < pattern.size()) {
                const QChar next = pattern[i + run];
                if (!next.isLetter() && !next.isSpace() && next != u'\'')
                    shape.separator = next;
            }
        }
        i += run;
    }
    shape.found = hourAt >= 0;
    shape.twelveHour = markerAt >= 0;
    shape.markerFirst = markerAt >= 0 && markerAt < hourAt;
    return shape;
}

// The long time pattern in the settings' own notation: the hour, minutes and
// seconds joined by the locale's time separator, and in a 12-hour locale the
// morning/afternoon text before or after the time with one blank between.
QString longTimePattern(const QLocale& locale)
{
    const TimeShape longShape = timeShapeOf(locale.timeFormat(QLocale::LongFormat));
    const TimeShape shortShape = timeShapeOf(locale.timeFormat(QLocale::ShortFormat));
    const TimeShape& shape = longShape.found ? longShape : shortShape;
    if (!shape.found)
        return RegionalSettings::chinesePrc().longTimeFormat;
    QChar separator = longShape.separator.isNull() ? shortShape.separator : longShape.separator;
    if (separator.isNull())
        separator = u':';
    const QString hour(shape.hourLeadingZero ? 2 : 1, shape.twelveHour ? u'h' : u'H');
    const QString time = hour + separator + QStringLiteral("mm") + separator + QStringLiteral("ss");
    if (!shape.twelveHour)
        return time;
    return shape.markerFirst ? QStringLiteral("tt ") + time : time + QStringLiteral(" tt");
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
    s.longTimeFormat = longTimePattern(locale);
    s.timeAmString = locale.amText();
    s.timePmString = locale.pmText();
    return s;
}

}  // namespace data
