#include "report/dataset_rows.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// How long the screen shows one picture.
std::chrono::nanoseconds displayFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double hertz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::chrono::nanoseconds(qint64(1e9 / hertz));
}

}  // namespace

void DatasetRows::first()
{
    fields_.clear();
    // Posts a pending edit first, or cancels one that changed nothing.
    dataset_.first();
}

void DatasetRows::walkBegins() { dataset_.beginPacedMoves(displayFrame()); }

QString DatasetRows::displayText(const QString& field) const
{
    auto it = fields_.find(field);
    if (it == fields_.end())
        it = fields_.insert(field, dataset_.findField(field));
    if (!*it)
        return {};
    try {
        return (*it)->displayText();
    } catch (const std::exception&) {
        return {};  // a value that cannot be read prints empty
    }
}
