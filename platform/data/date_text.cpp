/*
 * Converts between day numbers counted from kDayZero and text in the regional short date and long
 * time formats. Parsing runs a Scanner over the text. scanDate and scanTime each rewind it to
 * where they began when they fail, so parseDateTime can try a date and then a time from the same
 * position. Formatting first uses split to turn a day number into a date and a time, rounded to
 * the millisecond. It then walks a pattern in runs of one repeated character. The order of a
 * date's parts comes from the letters of the short date format, and expandTwoDigitYear places
 * two-digit years relative to the current date.
 */
#include "data/date_text.h"

#include "data/clock.h"

#include <QLocale>
#include <cmath>
#include <vector>

namespace data {
namespace {

// Day number 0; the time of day is the fraction, so 1.5 is noon of the following day.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86'400'000;

// Which of year, month and day the short date format names first, second, third.
std::vector<QChar> dateOrder(const QString& format)
{
    std::vector<QChar> order;
    // Each letter counts once, case folded, so "dd/MM/yyyy" gives d, m, y and "yyyy-M-d" gives y,
    // m, d; other letters and separators are ignored.
    for (QChar c : format) {
        const QChar lower = c.toLower();
        if ((lower == u'y' || lower == u'm' || lower == u'd') &&
            std::find(order.begin(), order.end(), lower) == order.end())
            order.push_back(lower);
    }
    // A format lacking any of the three letters falls back to year, month, day.
    if (order.size() != 3)
        order = {u'y', u'm', u'd'};
    return order;
}

// True for a t or T anywhere, or an AM/PM or AMPM token in any case; formatWithPattern then shows
// h as a 12-hour clock.
bool hasAmPm(const QString& pattern)
{
    return pattern.contains(u't', Qt::CaseInsensitive) ||
           pattern.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive) ||
           pattern.contains(QStringLiteral("AMPM"), Qt::CaseInsensitive);
}

// A cursor over text held by reference, so the text must outlive the scanner; callers save pos()
// and setPos() back to it to undo a failed attempt.
class Scanner {
public:
    explicit Scanner(const QString& text) : t_(text) {}
    bool atEnd() const { return i_ >= t_.size(); }
    void skipBlanks()
    {
        while (!atEnd() && t_[i_] == u' ')
            ++i_;
    }
    bool take(QChar c)
    {
        if (!atEnd() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // A run of ASCII digits; its length goes to *length.
    std::optional<int> number(int* length = nullptr)
    {
        qsizetype start = i_;
        long v = 0;
        // At most nine digits are read so the value fits an int; a tenth digit stays for the next
        // read.
        while (!atEnd() && t_[i_] >= u'0' && t_[i_] <= u'9' && i_ - start < 9)
            v = v * 10 + (t_[i_++].unicode() - u'0');
        // No digit at the cursor: nothing is consumed and *length is left untouched.
        if (i_ == start)
            return std::nullopt;
        if (length)
            *length = static_cast<int>(i_ - start);
        return static_cast<int>(v);
    }
    bool takeWord(const QString& word)
    {
        // An empty word never matches, so an empty regional AM or PM string is passed over.
        if (!word.isEmpty() && t_.mid(i_, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            i_ += word.size();
            return true;
        }
        return false;
    }
    qsizetype pos() const { return i_; }
    void setPos(qsizetype p) { i_ = p; }

private:
    const QString& t_;
    qsizetype i_ = 0;
};

// The threshold is the current year less 50. The two digits go into the threshold's century and
// move a century on when that falls below it, so the result lies from the threshold to 99 years
// after it. With a threshold 74 years into its century, 80 stays in that century and 30 moves to
// the next.
int expandTwoDigitYear(int year)
{
    // A 50-year window ending 50 years after the current year.
    const int current = currentDate().year();
    const int threshold = current - 50;
    int full = (threshold / 100) * 100 + year;
    if (full < threshold)
        full += 100;
    return full;
}

std::optional<QDate> scanDate(Scanner& in, const RegionalSettings& s)
{
    // Up to three numbers joined by the regional date separator; a separator not followed by a
    // number fails the whole date.
    int parts[3];
    int lengths[3];
    int count = 0;
    const qsizetype start = in.pos();
    for (; count < 3; ++count) {
        if (count > 0 && !in.take(s.dateSeparator))
            break;
        auto n = in.number(&lengths[count]);
        if (!n) {
            // Rewinding lets parseDateTime retry the same text as a time.
            in.setPos(start);
            return std::nullopt;
        }
        parts[count] = *n;
    }
    // A single number is not a date; it may still be a time such as "9 PM".
    if (count < 2) {
        in.setPos(start);
        return std::nullopt;
    }
    auto order = dateOrder(s.shortDateFormat);
    int year = currentDate().year(), month = 0, day = 0;
    // With two numbers, the remaining letters keep their order: for "dd/MM/yyyy", "5/3" is day 5
    // of month 3 in the current year.
    if (count == 2)  // no year given: month and day in their regional order
        order.erase(std::find(order.begin(), order.end(), QChar(u'y')));
    for (int k = 0; k < count; ++k) {
        const QChar what = order[static_cast<size_t>(k)];
        // A year of one or two digits is expanded; three or more digits are taken as written, so
        // "0005" is year 5.
        if (what == u'y')
            year = lengths[k] <= 2 ? expandTwoDigitYear(parts[k]) : parts[k];
        else if (what == u'm')
            month = parts[k];
        else
            day = parts[k];
    }
    QDate date(year, month, day);
    // QDate rejects month 0 or day 31 of a 30-day month; the year range also bounds years to four
    // digits.
    if (!date.isValid() || year < 1 || year > 9999) {
        in.setPos(start);
        return std::nullopt;
    }
    return date;
}

// Reads hour[:minute[:second[.fraction]]] and an optional AM or PM marker, either the regional
// string or the plain letters in any case.
std::optional<QTime> scanTime(Scanner& in, const RegionalSettings& s)
{
    const qsizetype start = in.pos();
    auto fail = [&]() -> std::optional<QTime> {
        in.setPos(start);
        return std::nullopt;
    };
    auto hour = in.number();
    if (!hour)
        return fail();
    int minute = 0, second = 0, ms = 0;
    if (in.take(u':')) {
        auto m = in.number();
        if (!m)
            return fail();
        minute = *m;
        if (in.take(u':')) {
            auto sec = in.number();
            if (!sec)
                return fail();
            second = *sec;
            if (in.take(u'.')) {
                int len = 0;
                auto frac = in.number(&len);
                if (!frac || len > 3)
                    return fail();
                // The fraction is of a second: ".5" gives 500 ms, ".05" gives 50, ".123" gives
                // 123; more than three digits fail.
                ms = *frac * (len == 1 ? 100 : len == 2 ? 10 : 1);
            }
        }
    } else {
        // A bare number is a time only with an AM/PM marker after it.
        in.skipBlanks();
        // The marker is only checked here; rewinding to p lets the code below consume and apply
        // it, while the blanks before it stay skipped.
        const qsizetype p = in.pos();
        if (!(in.takeWord(s.timeAmString) || in.takeWord(s.timePmString) ||
              in.takeWord(QStringLiteral("AM")) || in.takeWord(QStringLiteral("PM"))))
            return fail();
        in.setPos(p);
    }
    in.skipBlanks();
    int h = *hour;
    // 12 AM is hour 0; 12 PM stays 12 and 1 to 11 PM add 12, so "3:15 PM" is 15:15. Without a
    // marker the hour is read as 24-hour.
    if (in.takeWord(QStringLiteral("AM")) || in.takeWord(s.timeAmString)) {
        if (h > 12)
            return fail();
        if (h == 12)
            h = 0;
    } else if (in.takeWord(QStringLiteral("PM")) || in.takeWord(s.timePmString)) {
        if (h > 12)
            return fail();
        if (h < 12)
            h += 12;
    }
    // Invalid when the hour exceeds 23 or the minute or second exceeds 59.
    QTime time(h, minute, second, ms);
    if (!time.isValid())
        return fail();
    return time;
}

// Pads to at least two digits (5 gives "05"); longer values are not cut.
QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

}  // namespace

// Before day zero the fraction is subtracted, so day -1 at 06:00 becomes -1.25, not -0.75.
DateTime toDateTime(const QDate& date, const QTime& time)
{
    const double day = static_cast<double>(kDayZero.daysTo(date));
    const double fraction = static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
    return DateTime{day < 0 ? day - fraction : day + fraction};
}

namespace {
// Splits a day number into whole day and milliseconds of the day, rounding to
// the millisecond as the time is shown.
std::pair<qint64, qint64> split(DateTime value)
{
    const double whole = std::trunc(value.days);
    qint64 day = static_cast<qint64>(whole);
    // The time comes from the absolute fraction, so -1.25 splits into day -1 and 21 600 000 ms,
    // which is 06:00.
    qint64 ms = std::llround(std::fabs(value.days - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {
        // A time that rounds up to midnight is the start of the next day. Before
        // day zero the time still counts forwards from its whole day, so the
        // next day is one up there as well.
        ms -= kMsPerDay;
        day += 1;
    }
    return {day, ms};
}
}  // namespace

QDate datePart(DateTime value) { return kDayZero.addDays(split(value).first); }

QTime timePart(DateTime value) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(split(value).second)); }

// Each run of one repeated character becomes one element, so "dd" and "ddd" are different tokens.
QString formatWithPattern(DateTime value, const QString& pattern, const RegionalSettings& s)
{
    const QDate date = datePart(value);
    const QTime time = timePart(value);
    // Decided once for the whole pattern: h shows 1 to 12 only when an AM/PM marker appears
    // anywhere in it, and H always shows 24-hour time.
    const bool twelveHour = hasAmPm(pattern);
    // Month and day names always come from this locale, whatever the regional settings hold.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        // Quoted text is copied without its quotes up to the matching quote, or to the end when
        // none closes it.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // Checked before the switch so that the letters of AM/PM are not read as runs of their
        // own.
        if (pattern.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0 ||
            pattern.mid(i, 4).compare(QStringLiteral("AMPM"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? s.timeAmString : s.timePmString;
            i += pattern.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0 ? 5 : 4;
            continue;
        }
        switch (c.unicode()) {
        case u'y':
        case u'Y':
            // Two y's or fewer give the last two digits of the year; three or more give the full
            // year padded to four digits.
            out += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'M':
            out += run == 1   ? QString::number(date.month())
                   : run == 2 ? twoDigits(date.month())
                   : run == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                              : locale.monthName(date.month(), QLocale::LongFormat);
            break;
        case u'd':
        case u'D':
            out += run == 1   ? QString::number(date.day())
                   : run == 2 ? twoDigits(date.day())
                   : run == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                              : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case u'h':
        case u'H': {
            int h = time.hour();
            if (twelveHour && c == u'h')
                h = h % 12 == 0 ? 12 : h % 12;
            out += run == 1 ? QString::number(h) : twoDigits(h);
            break;
        }
        case u'm':
            out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        case u's':
            out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        // A run of z of any length shows the milliseconds as three digits.
        case u'z':
            out += QString::number(time.msec()).rightJustified(3, u'0');
            break;
        case u't':
            out += time.hour() < 12 ? s.timeAmString : s.timePmString;
            break;
        case u'/':
            // Each / becomes the regional date separator.
            out += QString(run, s.dateSeparator);
            break;
        default:
            // Characters with no meaning here, such as ':' or '-', are copied as they stand.
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

QString formatDateTime(DateTime value, const RegionalSettings& settings)
{
    QString text = formatWithPattern(value, settings.shortDateFormat, settings);
    const QTime t = timePart(value);
    // Milliseconds alone do not count, so 00:00:00.500 shows the date only.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += u' ' + formatWithPattern(value, settings.longTimeFormat, settings);
    return text;
}

std::optional<DateTime> parseDateTime(const QString& text, const RegionalSettings& settings)
{
    Scanner in(text);
    in.skipBlanks();
    QDate date = kDayZero;
    QTime time(0, 0);
    // A date is tried first. If it fails, the scanner is back at the start and the same text is
    // tried as a time on day zero.
    if (auto d = scanDate(in, settings)) {
        date = *d;
        in.skipBlanks();
        // A date followed only by blanks keeps midnight.
        if (!in.atEnd()) {
            auto t = scanTime(in, settings);
            if (!t)
                return std::nullopt;
            time = *t;
        }
    } else {
        auto t = scanTime(in, settings);
        if (!t)
            return std::nullopt;
        time = *t;
    }
    in.skipBlanks();
    // Leftover text other than blanks rejects the whole input.
    if (!in.atEnd())
        return std::nullopt;
    return toDateTime(date, time);
}

}  // namespace data
