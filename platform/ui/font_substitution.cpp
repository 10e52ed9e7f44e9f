/*
 * Registers process-wide font substitutions. Three names for the Song face share one three-face
 * fallback list, and two sans names map to a single face.
 */
#include "ui/font_substitution.h"

#include <QFont>
#include <QStringList>

namespace ui {

void installFontSubstitutions()
{
    const QStringList song{"AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK"};
    for (const char* name : {"宋体", "SimSun", "MS Song"})
        QFont::insertSubstitutions(QString::fromUtf8(name), song);
    QFont::insertSubstitutions("Arial", {"Liberation Sans"});
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans"});
}

}  // namespace ui
