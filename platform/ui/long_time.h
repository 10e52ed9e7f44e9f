#pragma once

#include <QString>
#include <QTime>

namespace ui {

// Formats a time of day by a long time format of the regional settings:
// "h"/"H" the hour without, "hh"/"HH" with a leading zero (lower case is the
// 12-hour clock when the format holds "tt"), "m"/"mm", "s"/"ss", "tt" the
// morning or afternoon text; anything else, and text in quotes, as it stands.
QString formatLongTime(const QTime& time, const QString& format, const QString& amText,
                       const QString& pmText);

}  // namespace ui
