#pragma once

#include "data/regional_settings.h"
#include "data/value.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace data {

// Day-number arithmetic: day 0 is 1899-12-30; before it, the fraction still
// counts forwards from midnight of the day (-1.25 is 1899-12-29 06:00).
DateTime toDateTime(const QDate& date, const QTime& time);
QDate datePart(DateTime value);
QTime timePart(DateTime value);

// Formats with a pattern of the regional kind: y, yy, yyyy, M..MMMM, d..dddd,
// h/hh, H/HH, m/mm, s/ss, zzz, tt or AM/PM, "/" for the date separator, ":"
// as it stands, quoted text literally.
QString formatWithPattern(DateTime value, const QString& pattern, const RegionalSettings& s);

// The short date, followed by a blank and the long time when the time of day
// is not midnight.
QString formatDateTime(DateTime value, const RegionalSettings& settings);

// A date in the short date order with the date separator, optionally followed
// by a time, or a time alone (on 1899-12-30). Nothing when it is neither.
std::optional<DateTime> parseDateTime(const QString& text, const RegionalSettings& settings);

}  // namespace data
