/*
 * Builds the default title from a program path with plain string cuts.
 */
#include "ui/app_title.h"

namespace ui {

QString defaultApplicationTitle(const QString& programPath)
{
    QString name = programPath;
    // Either separator counts; with none, -1 + 1 keeps the whole name.
    const qsizetype lastSeparator = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(lastSeparator + 1);
    const qsizetype firstDot = name.indexOf(u'.');
    if (firstDot >= 0)
        name.truncate(firstDot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

}  // namespace ui
