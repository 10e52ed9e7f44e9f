#pragma once

namespace ui {

// The program's layouts name the Windows faces "宋体" and "Arial". Maps them,
// once for the whole process, onto the Song-style and metric-compatible faces
// installed here, so every window and the report draw the same way.
void installFontSubstitutions();

}  // namespace ui
