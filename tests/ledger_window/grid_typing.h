#pragma once

// Keys and text as the user gives them to a grid: into its cell editor
// while one is open, else to the grid itself.

#include "ui/db_grid.h"

#include <QLineEdit>
#include <QTest>

namespace testing_support {

inline QWidget* keyTarget(ui::DbGrid* grid)
{
    return grid->cellEditor() ? static_cast<QWidget*>(grid->cellEditor()) : grid;
}

inline void pressIn(ui::DbGrid* grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(grid), static_cast<Qt::Key>(key), modifiers);
}

// Latin text only: the test library types no other characters.
inline void typeInto(ui::DbGrid* grid, const QString& text)
{
    for (QChar c : text) QTest::keyClicks(keyTarget(grid), QString(c));
}

}  // namespace testing_support
