#pragma once

#include <QString>

namespace ui {

// Text lengths as the program's 8-bit code page (936, Simplified Chinese)
// counts them: an ASCII character takes one byte, a Chinese character two.
// Edits on text fields limit their input by this count.
int ansiLength(const QString& text);

// The longest leading part of `text`, cut between whole characters, that
// takes at most `budget` bytes in the 8-bit code page.
QString ansiFit(const QString& text, int budget);

}  // namespace ui
