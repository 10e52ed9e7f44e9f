#pragma once

#include <QObject>
#include <memory>
#include <vector>

class QFontMetrics;

namespace data {
class Dataset;
class Field;
}  // namespace data

namespace ui {

// The column layout every grid over one dataset shares: the dataset's field
// order as the grids show it, and the fields' display widths. A column moved
// or resized in one grid is moved or resized in all the others, and the
// change lasts while any grid shows the dataset; stored data never sees it.
class GridColumns : public QObject {
    Q_OBJECT
public:
    // The one layout of `dataset` that its grids hold, made in the dataset's
    // field order when no grid holds one.
    static std::shared_ptr<GridColumns> of(data::Dataset& dataset);

    // The visible fields in their current order: one grid column each.
    std::vector<data::Field*> visibleFields();

    // Moves the column at visible position `from` to visible position `to`.
    void moveColumn(int from, int to);
    // Gives `field` a new display width in characters.
    void setDisplayWidth(data::Field& field, int characters);

signals:
    void changed();

private:
    explicit GridColumns(data::Dataset& dataset);
    // The dataset's fields may have been made anew (a dataset without
    // persistent fields makes them on each open): start again from them.
    void followDatasetFields();

    data::Dataset& dataset_;
    std::vector<data::Field*> order_;
};

// The pixel width of a field's column: its display width in characters
// times the width of "0" (less the font's overhang), plus the overhang and
// 4; never narrower than its title plus 4.
int columnPixelWidth(const data::Field& field, const QFontMetrics& metrics);

// The display width in characters a column dragged to `pixels` stands for.
int displayWidthForPixels(int pixels, const QFontMetrics& metrics);

}  // namespace ui
