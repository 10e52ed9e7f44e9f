/*
 * Renders a QTime by walking the format in runs of one repeated character. Runs of h, H, m, s and
 * tt become fields, and all other text is copied.
 */
#include "long_time.h"

namespace ui {

namespace {

QString number(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

}  // namespace

QString formatLongTime(const QTime& time, const QString& format, const QString& amText,
                       const QString& pmText)
{
    // A "tt" anywhere in the format switches every lower-case hour run to the 12-hour clock, where
    // 0 and 12 both show as 12.
    const bool twelveHour = format.contains(QLatin1String("tt"));
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'\'' || c == u'"') {
            const qsizetype close = format.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text.
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // A run longer than two, such as "hhh", still gives one two-digit field. With "h:mm tt" at
        // 14:05 the output is "2:05 " followed by pmText.
        const int digits = run >= 2 ? 2 : 1;
        if (c == u'h') {
            int hour = time.hour();
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += number(hour, digits);
        } else if (c == u'H') {
            out += number(time.hour(), digits);
        } else if (c == u'm') {
            out += number(time.minute(), digits);
        } else if (c == u's') {
            out += number(time.second(), digits);
        } else if (c == u't' && run >= 2) {
            out += time.hour() < 12 ? amText : pmText;
        } else {
            out += QString(run, c);
        }
        i += run;
    }
    return out;
}

}  // namespace ui
