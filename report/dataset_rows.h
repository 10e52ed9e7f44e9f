#pragma once

#include "data/dataset.h"
#include "reporting/row_source.h"

#include <QHash>

// Lets the report walk a dataset: its moves, its end flag, its row count and
// the display text of its fields, exactly as the grids show them. During a
// walk the controls bound to the dataset follow it once per display frame,
// as often as a screen can show it.
class DatasetRows : public reporting::RowSource {
public:
    explicit DatasetRows(data::Dataset& dataset) : dataset_(dataset) {}

    bool isOpen() const override { return dataset_.active(); }
    void first() override;
    void next() override { dataset_.next(); }
    bool eof() const override { return dataset_.eof(); }
    int recordCount() const override { return dataset_.recordCount(); }
    QString displayText(const QString& field) const override;
    void walkBegins() override;
    void walkEnded() override { dataset_.endPacedMoves(); }

private:
    data::Dataset& dataset_;
    // Looked up once per walk; an open may have made the fields anew.
    mutable QHash<QString, data::Field*> fields_;
};
