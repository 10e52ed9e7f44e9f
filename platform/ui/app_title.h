#pragma once

#include <QString>

namespace ui {

// The title a program gets when it never sets one: the program file's name
// without its folder and without everything from its first dot on, every
// character after the first in lower case ("C:\bin\TARV.EXE" gives "TARV"
// with its first letter kept: "Tarv").
QString defaultApplicationTitle(const QString& programPath);

}  // namespace ui
