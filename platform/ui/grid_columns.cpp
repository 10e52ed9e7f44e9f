/*
 * Keeps one shared column layout per dataset and converts display widths in characters to column
 * pixels and back. of() hands the same layout to every grid over a dataset. visibleFields() first
 * rebuilds the order when the dataset's set of fields has changed, then leaves out hidden fields.
 * moveColumn() and setDisplayWidth() emit changed() so that every grid re-lays itself out.
 */
#include "ui/grid_columns.h"

#include "data/dataset.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace ui {

namespace {

// Qt's outline fonts draw no overhang past a glyph's advance.
constexpr int kFontOverhang = 0;

std::vector<data::Field*> fieldsInDatasetOrder(data::Dataset& dataset)
{
    std::vector<data::Field*> fields;
    for (const auto& field : dataset.fields()) fields.push_back(field.get());
    return fields;
}

}  // namespace

std::shared_ptr<GridColumns> GridColumns::of(data::Dataset& dataset)
{
    // Held by the grids, not here: a layout goes with the last grid showing
    // its dataset, so a later dataset at the same address starts afresh.
    static std::map<const data::Dataset*, std::weak_ptr<GridColumns>> layouts;
    // operator[] adds an empty entry for a new dataset. lock() gives null for that entry, or for a
    // layout that every grid has released, and in either case a fresh layout takes its place.
    std::shared_ptr<GridColumns> layout = layouts[&dataset].lock();
    if (!layout) {
        layout.reset(new GridColumns(dataset));
        layouts[&dataset] = layout;
    }
    return layout;
}

GridColumns::GridColumns(data::Dataset& dataset) : dataset_(dataset), order_(fieldsInDatasetOrder(dataset)) {}

void GridColumns::followDatasetFields()
{
    std::vector<data::Field*> current = fieldsInDatasetOrder(dataset_);
    std::vector<data::Field*> ours = order_;
    // Only the set of fields counts, not their order. The sorted lists differ only when a field
    // was added or removed, so columns the user moved keep their places until then.
    std::sort(current.begin(), current.end());
    std::sort(ours.begin(), ours.end());
    if (current != ours) order_ = fieldsInDatasetOrder(dataset_);
}

std::vector<data::Field*> GridColumns::visibleFields()
{
    followDatasetFields();
    std::vector<data::Field*> visible;
    for (data::Field* field : order_) {
        if (field->visible()) visible.push_back(field);
    }
    return visible;
}

void GridColumns::moveColumn(int from, int to)
{
    const std::vector<data::Field*> visible = visibleFields();
    const int count = static_cast<int>(visible.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    data::Field* moving = visible[static_cast<size_t>(from)];
    data::Field* target = visible[static_cast<size_t>(to)];
    // Positions count visible columns only, so hidden fields keep their places. With visible A B
    // C, moving 0 to 2 removes A and inserts it after C, giving B C A. Moving 2 to 0 inserts C
    // before A, giving C A B.
    order_.erase(std::find(order_.begin(), order_.end(), moving));
    auto at = std::find(order_.begin(), order_.end(), target);
    // Moving right puts the column after the one it was dropped on.
    if (to > from) ++at;
    order_.insert(at, moving);
    emit changed();
}

void GridColumns::setDisplayWidth(data::Field& field, int characters)
{
    field.setDisplayWidth(std::max(characters, 0));
    emit changed();
}

int columnPixelWidth(const data::Field& field, const QFontMetrics& metrics)
{
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // A width of 10 with a 7-pixel "0" gives 10*7+4 = 74. A 50-pixel title gives 54, so 74 is
    // returned.
    const int byWidth = field.displayWidth() * (zero - kFontOverhang) + kFontOverhang + 4;
    const int byTitle = metrics.horizontalAdvance(field.displayLabel()) + 4;
    return std::max(byWidth, byTitle);
}

int displayWidthForPixels(int pixels, const QFontMetrics& metrics)
{
    // The average is clamped to at least 1 to avoid dividing by zero. 74 pixels at an average of 7
    // gives (74-3)/7 ≈ 10.1, which rounds to 10.
    const int average = std::max(metrics.averageCharWidth(), 1);
    return static_cast<int>(std::lround(static_cast<double>(pixels - kFontOverhang - 3) / average));
}

}  // namespace ui
